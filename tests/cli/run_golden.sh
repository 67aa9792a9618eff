#!/usr/bin/env bash
# run_golden.sh GOLDEN PROGRAM...: runs one golden file through the real
# dravelin-cli and compares standard output, standard error and exit status.
#
# PROGRAM... is the command that stands for "dravelin-cli": the binary, or an
# emulator followed by the binary (the Windows build under Wine). Under an
# emulator, carriage returns are dropped from the output before comparing.
#
# A golden file holds, in this order:
#   # comment lines (a "# windows" line puts the file in the Windows subset;
#     a "# stylesheet" line keeps the HTML stylesheet, see below)
#   $ dravelin-cli ARGS...        one command line, in shell quoting
#   --- stdin                     optional: what the command reads
#   --- stdout
#   --- stderr
#   --- status N
# each section running to the next line that starts with "--- ".
#
# One golden file checks the HTML reports' stylesheet (it is tagged
# "# stylesheet"); in every other one the standard output's <style>…</style>
# elements and the Content-Security-Policy's digests of them stand as
# markers, so that those files check the reports' content alone.
#
# With DRAVELIN_GOLDEN_UPDATE=1 the file's stdout, stderr and status are
# rewritten from the actual run instead, and what changed in the file is
# printed as a unified diff, or "unchanged" (check the result by hand).
set -uo pipefail

golden=$1
shift
program=("$@")
if [ ${#program[@]} -eq 0 ] || [ ! -f "$golden" ]; then
  echo "usage: run_golden.sh GOLDEN PROGRAM..." >&2
  exit 2
fi
emulated=0
[ ${#program[@]} -gt 1 ] && emulated=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Split the golden file into its parts.
awk -v dir="$work" '
  BEGIN { section = "head" }
  /^--- status / { status = substr($0, 12); section = "none"; next }
  /^--- (stdin|stdout|stderr)$/ { section = substr($0, 5); has[section] = 1; next }
  section == "head" && /^\$ / { print substr($0, 3) > (dir "/command"); next }
  section == "head" { print > (dir "/head"); next }
  section != "none" { print > (dir "/" section) }
  END {
    for (s in has) printf "" >> (dir "/" s)
    print status > (dir "/status")
  }' "$golden"
for part in command stdout stderr status; do
  touch "$work/$part"
done
command=$(cat "$work/command")
case $command in
  dravelin-cli | "dravelin-cli "*) ;;
  *)
    echo "$golden: no \"\$ dravelin-cli ...\" command line" >&2
    exit 2
    ;;
esac
eval "args=(${command#dravelin-cli})"

# Relative file names in the command are relative to the golden file.
stdin_file=/dev/null
[ -f "$work/stdin" ] && stdin_file=$work/stdin
if [ $emulated -eq 1 ]; then
  export WINEDEBUG=${WINEDEBUG:--all}
fi
(cd "$(dirname "$golden")" && "${program[@]}" "${args[@]}") \
  <"$stdin_file" >"$work/out" 2>"$work/err"
status=$?
if [ $emulated -eq 1 ]; then
  for f in out err; do
    tr -d '\r' <"$work/$f" >"$work/$f.lf" && mv "$work/$f.lf" "$work/$f"
  done
fi
if ! grep -qx '# stylesheet' "$work/head" 2>/dev/null; then
  perl -0777 -pe 's{<style>.*?</style>}{<style>(the stylesheet)</style>}gs;
    s{(style-src [^;"]*?)\x27sha256-[A-Za-z0-9+/=]*\x27}{$1\x27sha256-(the stylesheet)\x27}g' \
    <"$work/out" >"$work/out.marked" && mv "$work/out.marked" "$work/out"
fi

if [ "${DRAVELIN_GOLDEN_UPDATE:-0}" = 1 ]; then
  {
    [ -f "$work/head" ] && cat "$work/head"
    printf '$ %s\n' "$command"
    if [ -f "$work/stdin" ]; then
      echo "--- stdin"
      cat "$work/stdin"
    fi
    echo "--- stdout"
    cat "$work/out"
    echo "--- stderr"
    cat "$work/err"
    echo "--- status $status"
  } >"$work/updated"
  if cmp -s "$golden" "$work/updated"; then
    echo "unchanged $golden"
  else
    diff -u --label "$golden" --label "$golden (updated)" "$golden" "$work/updated"
    cp "$work/updated" "$golden"
    echo "updated $golden"
  fi
  exit 0
fi

failed=0
expected_status=$(cat "$work/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if ! diff -u --label "expected stdout" --label "actual stdout" "$work/stdout" "$work/out"; then
  failed=1
fi
if ! diff -u --label "expected stderr" --label "actual stderr" "$work/stderr" "$work/err"; then
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "FAILED: $golden: \$ $command"
  exit 1
fi
