# Sourced by the desktop tests: a scratch folder `work`, processes that `pids` lists ended and the folder
# removed at exit, `fail` that shows every log of the folder, and a display of its own (Xvfb) that
# DISPLAY names. Arguments: the tools the test needs besides Xvfb.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  for log in "$work"/*.log; do echo "== $log" >&2; cat "$log" >&2; done
  exit 1
}

for tool in Xvfb "$@"; do
  command -v "$tool" >/dev/null || fail "$tool is missing: bash scripts/setup.sh installs it"
done

# Xvfb takes a free display number and writes it once it accepts clients.
exec {display_number}>"$work/display"
Xvfb -displayfd "$display_number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
