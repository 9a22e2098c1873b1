#!/usr/bin/env bash
# The versions that builds get, then the tests of what scripts/package.sh made: the Debian packages
# checked, installed over release 1.0.0 and removed (as root), the Windows installer and the portable
# zip under wine, and a second build that must give the same bytes.
#
#   bash scripts/package.sh && bash tests/package/test.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
passed=0 failed=0
for test in version_test debian_test windows_installer_test reproducible_test; do
  echo "== $test"
  if bash "tests/package/$test.sh"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "packaging: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
