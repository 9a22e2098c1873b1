# Writes the Debian changelog of the packages from CHANGELOG.md: one entry per section, newest first,
# each of its items wrapped to 79 columns under the kind of change it stands below ("Added", "Fixed").
# The "Unreleased" section becomes the entry of the snapshot version, dated at its commit. A release's
# entry is dated on its heading's date (UTC), at midnight, plus a minute for each later release of the
# same day, so that each entry is newer than the one below it, as Debian asks.
#
#   awk -v package=zuv -v snapshot=VERSION -v snapshot_epoch=SECONDS -v maintainer='NAME <MAIL>' \
#       -f changelog.awk CHANGELOG.md CHANGELOG.md     # read twice: the first pass counts the dates
function rfc2822(date,    command, text) {
  command = "date -u -R -d '" date "'"
  command | getline text
  close(command)
  return text
}
function flush_item(    words, n, i, line, first) {
  if (item == "") return
  n = split(item, words, /[ \t]+/)
  line = "    -"
  for (i = 1; i <= n; i++) {
    if (words[i] == "") continue
    if (length(line) + 1 + length(words[i]) > 79 && line != "    -" && line != "     ") {
      print line
      line = "     "
    }
    line = line " " words[i]
  }
  print line
  item = ""
}
function close_entry() {
  flush_item()
  if (open) printf "\n -- %s  %s\n\n", maintainer, date
  open = 0
}
NR == FNR {
  if ($0 ~ /^## \[[0-9]/) releases_on[$4]++
  next
}
/^## \[/ {
  close_entry()
  if ($0 ~ /^## \[Unreleased\]/) {
    version = snapshot
    date = rfc2822("@" snapshot_epoch)
  } else {
    version = $2
    gsub(/[][]/, "", version)
    later = releases_on[$4] - (++listed_on[$4])
    date = rfc2822(sprintf("%s %02d:%02d", $4, int(later / 60), later % 60))
  }
  printf "%s (%s) unstable; urgency=medium\n\n", package, version
  open = 1
  next
}
!open { next }
/^### / {
  flush_item()
  kind = substr($0, 5)
  printf "  * %s:\n", kind
  next
}
/^- / { flush_item(); item = substr($0, 3); next }
/^[ \t]+[^ \t]/ && item != "" { item = item " " $0; next }
/^\[[^]]*\]: / { next }  # link definitions
/[^ \t]/ { flush_item(); item = $0; next }
END { close_entry() }
