#include "app/skipped_names_notice.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "app/application_title.h"
#include "zuv/ansi_text.h"

namespace {
// A package can hold thousands of such names; the box lists the first ones, its details all of them.
constexpr std::size_t ListedInText = 10;
}  // namespace

void ShowSkippedNames(QWidget* owner, const std::vector<SkippedName>& skipped) {
    if (skipped.empty()) return;
    QStringList all;
    for (const SkippedName& entry : skipped) {
        all << QString::fromStdString(zuv::AnsiToUtf8(entry.name)) + QStringLiteral(": ") +
                   QString::fromStdString(zuv::SkipReasonText(entry.reason));
    }

    QString text = QObject::tr("%n stored file(s) were not unpacked:", nullptr, static_cast<int>(skipped.size()));
    for (std::size_t i = 0; i < skipped.size() && i < ListedInText; ++i)
        text += u'\n' + all.at(static_cast<qsizetype>(i));
    if (skipped.size() > ListedInText)
        text += u'\n' + QObject::tr("... and %n more", nullptr, static_cast<int>(skipped.size() - ListedInText));

    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    if (skipped.size() > ListedInText) box.setDetailedText(all.join(u'\n'));
    box.exec();
}
