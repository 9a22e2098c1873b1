// The question before "Open" hands a file to the system: asked wherever the shared MIME database, as
// QMimeDatabase reads it, types the file as one that runs or launches, by its name or by its content,
// and for a file that it cannot type.
#include <QTest>

#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::MenuAnswer;
using window_test::OpenedFiles;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

const char DesktopEntry[] = "[Desktop Entry]\nType=Application\nName=Notes\nExec=sh -c 'echo hi'\n";

}  // namespace

class RiskQuestionTest : public QObject {
    Q_OBJECT
private slots:
    void OpenAsksWhereTheTypeRunsOrCannotBeTold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asked");
        // Desktop entries that only their content gives away.
        QTest::newRow("desktop entry without extension") << "launcher" << QByteArray(DesktopEntry) << true;
        QTest::newRow("desktop entry, trailing dot") << "notes.desktop." << QByteArray(DesktopEntry) << true;
        QTest::newRow("desktop entry, no-break space") << "notes\u00a0desktop" << QByteArray(DesktopEntry) << true;
        QTest::newRow("python") << "tool.py" << QByteArray("print('hi')\n") << true;
        QTest::newRow("perl") << "tool.pl" << QByteArray("print \"hi\";\n") << true;
        QTest::newRow("flatpak reference") << "app.flatpakref" << QByteArray("[Flatpak Ref]\nName=x\n") << true;
        QTest::newRow("script after a byte order mark") << "notes" << QByteArray("\xEF\xBB\xBF#!/bin/sh\n") << true;
        QTest::newRow("binary of no type") << "blob" << QByteArray("\x01\x02\x03\x04\xff\xfe\x00\x01", 8) << true;
        QTest::newRow("plain text") << "notes.txt" << QByteArray("just notes\n") << false;
        QTest::newRow("text without extension") << "README" << QByteArray("just notes\n") << false;
    }
    void OpenAsksWhereTheTypeRunsOrCannotBeTold() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, asked);
        TestDir dir;
        FixturePackage package;
        // Stored names are Windows-1252 text, which Latin-1 is for these names.
        package.Add(StoredFile(name.toLatin1().toStdString(), content.toStdString()));
        const fs::path file = package.WriteTo(dir / "data.zuv");
        Window window;
        {
            DialogAnswers answers;
            answers.Choose(file);
            window.ClickOpen();
        }
        OpenedFiles opened;
        DialogAnswers answers;
        answers.AnswerQuestion(QMessageBox::No);
        MenuAnswer menu{QStringLiteral("Open \"%1\"").arg(name)};
        window.RightClickRow(0);
        QCOMPARE(answers.MessageTexts().size(), asked ? 1 : 0);
        QCOMPARE(opened.Urls().size(), asked ? 0 : 1);
    }
};

QTEST_MAIN(RiskQuestionTest)
#include "risk_question_test.moc"
