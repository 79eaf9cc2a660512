#!/usr/bin/env bash
# End-to-end cases that need setup a case folder can't hold: closed or broken
# standard streams, files without read or write permission, symbolic and hard
# links, and inputs too large to commit, made at test time. Linux only.
#
#   fault_cases.sh CASES_DIR WORK_DIR CASE [LAUNCHER [ARG...]] VANTREL
#
# Runs the function case_CASE below in a fresh WORK_DIR. Each case starts
# from the inputs of the case folder CASES_DIR/removed_four_paths (a surface
# file with one triangle, a line file with four lines among other records),
# whose expected results are known, and changes one thing. The executable
# VANTREL is the last argument; a launcher that runs it (an emulator, say)
# and the launcher's own arguments may stand before it. Exit code 0: the
# case passed; 77: skipped (with the reason on standard output); anything
# else: failed, with what differed on standard error. tests/faults.cmake
# registers one CTest test per case_ function.

set -uo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $0 CASES_DIR WORK_DIR CASE [LAUNCHER [ARG...]] VANTREL" >&2
  exit 2
fi
cases_dir=$1
work=$2
name=$3
shift 3
vantrel=("$@")   # the command line that runs the tool
launcher=("${vantrel[@]:0:${#vantrel[@]}-1}")

base=$cases_dir/removed_four_paths     # the normal four-path run
worked=$cases_dir/worked_example        # one triangle, one line, one trim
skip_code=77
failed=0
# A Windows executable (run under wine) ends its lines with CR LF.
windows=
case ${vantrel[-1]} in *.exe) windows=1 ;; esac

# Standard output, standard error and helper files live beside the work
# folder, not in it.
out=$work.stdout
err=$work.stderr

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# With VANTREL_FAULTS_MUST_RUN set (continuous integration sets it), a case
# that can't be made fails instead of being skipped.
skip() {
  if [ -n "${VANTREL_FAULTS_MUST_RUN:-}" ]; then
    echo "FAIL: can't be made here, and VANTREL_FAULTS_MUST_RUN is set: $*" >&2
    exit 1
  fi
  echo "skipped: $*"
  exit "$skip_code"
}

# A fresh work folder holding the base case's inputs; the case runs in it.
setup() {
  rm -rf "$work" "$out" "$err"
  mkdir -p "$work"
  cd "$work" || exit 2
  cp "$base/surface.ldr" "$base/lines.ldr" .
}

# Runs the tool with a time limit: a pause that waits for a key that never
# comes ends the run with code 124. The caller adds the redirections of
# standard input and output; standard error goes to $err.
tool() {
  timeout 60 "${vantrel[@]}" "$@" 2>"$err"
}

expect_code() {  # expected actual
  if [ "$2" = 124 ]; then
    fail "the run did not end within 60 seconds (a pause waiting?)"
  elif [ "$1" != "$2" ]; then
    fail "exit code: expected $1, got $2"
  fi
}

expect_stdout() {  # printf format and arguments
  local expected
  # shellcheck disable=SC2059
  expected=$(printf "$@"; echo x)
  expected=${expected%x}
  [ -z "$windows" ] || expected=${expected//$'\n'/$'\r\n'}
  local actual
  actual=$(cat "$out"; echo x)
  actual=${actual%x}
  if [ "$expected" != "$actual" ]; then
    fail "standard output: expected"
    printf '%s' "$expected" | od -c | head -20 >&2
    echo "got" >&2
    printf '%s' "$actual" | od -c | head -20 >&2
  fi
}

expect_stdout_file() {  # file with the expected standard output
  cmp -s "$1" "$out" || fail "standard output differs from $1: $(cmp "$1" "$out" 2>&1)"
}

expect_no_stderr() {
  [ ! -s "$err" ] || fail "standard error is not empty: $(head -c 2000 "$err")"
}

expect_file() {  # name expected-file
  if [ ! -f "$1" ]; then
    fail "$1: missing"
  elif ! cmp -s "$2" "$1"; then
    fail "$1 differs from $2: $(cmp "$2" "$1" 2>&1)"
  fi
}

expect_absent() {  # names...
  local n
  for n in "$@"; do
    if [ -e "$n" ] || [ -L "$n" ]; then fail "$n: exists but must not"; fi
  done
}

# The work folder holds exactly the files named, and nothing else (no
# temporary either).
expect_only() {  # names...
  local listed
  listed=$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
  local expected
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$listed" = "$expected" ] ||
    fail "the work folder holds: $(echo $listed), expected: $(echo $expected)"
}

expect_inputs_intact() {
  expect_file surface.ldr "$base/surface.ldr"
  expect_file lines.ldr "$base/lines.ldr"
}

# The complete result of the base run.
expect_base_outputs() {
  expect_file trimmed.ldr "$base/expected/trimmed.ldr"
  expect_file removed.ldr "$base/expected/removed.ldr"
  expect_inputs_intact
  expect_no_stderr
}

# A refused output: its message and why, the pause, exit code 2, the inputs
# as they were and no output created.
expect_refused() {  # code path-in-message
  expect_code 2 "$1"
  expect_stdout "Can't create file\n%s\nIt names an input or another output\nPress <Enter> to quit" "$2"
  expect_inputs_intact
  expect_absent trimmed.ldr removed.ldr
  expect_no_stderr
}

# A pipe without a reader on file descriptor 4: every write to it fails
# with EPIPE and raises SIGPIPE. A FIFO opened for reading and writing
# first lets the write end open without blocking; closing it leaves no
# reader.
open_broken_pipe() {
  mkfifo "$work.fifo"
  exec 3<>"$work.fifo"
  exec 4>"$work.fifo"
  exec 3<&-
  rm -f "$work.fifo"
  # The setup is right only if a plain program dies of it.
  env --default-signal=PIPE sh -c 'echo x' >&4 2>/dev/null
  local code=$?
  [ "$code" = 141 ] || { echo "broken pipe setup: echo ended with $code, not 141" >&2; exit 2; }
}

# ------------------------------------------------------------------------
# Standard output closed or broken: console output is advisory, the files
# are the work. The run ends normally with exit code 0 and complete files.

case_stdout_closed() {
  setup
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >&-
  expect_code 0 $?
  expect_base_outputs
}

case_stdout_and_stdin_closed() {
  # The inputs then get the lowest file descriptors, 0 and 1: messages must
  # not reach them, nor any output.
  setup
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr <&- >&-
  expect_code 0 $?
  expect_base_outputs
}

case_stdout_broken_pipe() {
  setup
  open_broken_pipe
  env --default-signal=PIPE timeout 60 "${vantrel[@]}" surface.ldr lines.ldr \
    trimmed.ldr removed.ldr </dev/null >&4 2>"$err"
  expect_code 0 $?
  exec 4>&-
  expect_base_outputs
}

case_stdout_broken_pipe_on_error() {
  # The error message, then the prompt, are written and flushed into the
  # broken pipe; the exit code is still the error's.
  setup
  open_broken_pipe
  env --default-signal=PIPE timeout 60 "${vantrel[@]}" surface.ldr lines.ldr \
    nofolder/trimmed.ldr </dev/null >&4 2>"$err"
  expect_code 2 $?
  exec 4>&-
  expect_inputs_intact
  expect_absent nofolder trimmed.ldr
  expect_no_stderr
}

case_stdout_piped_to_head() {
  # As a user would: `vantrel ... | head -c 1`.
  setup
  env --default-signal=PIPE timeout 60 "${vantrel[@]}" surface.ldr lines.ldr \
    trimmed.ldr removed.ldr </dev/null 2>"$err" | head -c 1 >"$out"
  local codes=("${PIPESTATUS[@]}")
  expect_code 0 "${codes[0]}"
  expect_stdout "\n"
  expect_base_outputs
}

# ------------------------------------------------------------------------
# Standard input closed or at its end: the pause after an error returns at
# once (the time limit of `tool` catches a pause that waits).

case_pause_stdin_closed() {
  setup
  tool surface.ldr lines.ldr <&- >"$out"
  expect_code 1 $?
  expect_stdout "Usage: Vantrel LdrawTriQuadFile LdrawLineFile LdrawTrimmedLineFileOut [LdrawLineRemovedFile]\nSee vantrel --help for the options\nPress <Enter> to quit"
  expect_no_stderr
}

case_pause_stdin_at_end() {
  setup
  local input
  for input in /dev/null "$work.empty"; do
    : >"$work.empty"
    tool surface.ldr lines.ldr nofolder/trimmed.ldr <"$input" >"$out"
    expect_code 2 $?
    expect_stdout "Can't create file\nnofolder/trimmed.ldr\nPress <Enter> to quit"
  done
  # An empty pipe whose writer has gone.
  : | tool surface.ldr lines.ldr nofolder/trimmed.ldr >"$out"
  expect_code 2 "${PIPESTATUS[1]}"
  expect_stdout "Can't create file\nnofolder/trimmed.ldr\nPress <Enter> to quit"
  expect_no_stderr
}

# The pause reads standard input: with a regular file as standard input,
# shared with the command that follows, the tool takes its character from
# the file and what it leaves is the rest of it. A successful run reads
# nothing. (The C library reads ahead, but at the exit gives back what it
# read beyond the character taken, where the input can seek; so the rest is
# expected to be all but the first byte, and no less than a proper suffix.)
case_pause_reads_standard_input() {
  setup
  printf '\nthe next command reads this\n' >"$work.input"
  { tool surface.ldr lines.ldr nofolder/trimmed.ldr >"$out"; echo $? >"$work.code"; cat >"$work.left"; } <"$work.input"
  expect_code 2 "$(cat "$work.code")"
  expect_stdout "Can't create file\nnofolder/trimmed.ldr\nPress <Enter> to quit"
  local input left
  input=$(cat "$work.input"; echo x)
  left=$(cat "$work.left"; echo x)
  if [ "$left" = "$input" ]; then
    fail "the pause read nothing from standard input"
  elif [ "${input%"$left"}" = "$input" ]; then
    fail "what the pause left is not the end of the input: $(od -c "$work.left" | head -5)"
  fi
  # A successful run leaves standard input alone.
  { tool surface.ldr lines.ldr trimmed.ldr removed.ldr >"$out"; echo $? >"$work.code"; cat >"$work.left"; } <"$work.input"
  expect_code 0 "$(cat "$work.code")"
  expect_file "$work.left" "$work.input"
  expect_base_outputs
}

# ------------------------------------------------------------------------
# Permissions. Permission bits don't stop root from reading or writing a
# file, so as root these cases run as the user nobody instead: in a scratch
# folder of their own under /tmp (the build folder may lie where nobody
# can't reach it, under /root say), with copies of this script, the case
# folder and the executable, and through setpriv (util-linux). The scratch
# folder is removed unless the case failed. Where no other user can be
# taken on, the cases are skipped.

as_unprivileged_user() {
  [ "$(id -u)" = 0 ] || return 0
  command -v setpriv >/dev/null ||
    skip "running as root, and without setpriv (util-linux) to run as another user"
  local uid gid
  uid=$(id -u nobody 2>/dev/null) && gid=$(id -g nobody 2>/dev/null) ||
    skip "running as root, and there is no user nobody to run as"
  local scratch
  scratch=$(mktemp -d /tmp/vantrel-fault.XXXXXX) || exit 2
  mkdir "$scratch/cases"
  cp -R "$base" "$scratch/cases/" &&
    cp "${BASH_SOURCE[0]}" "$scratch/fault_cases.sh" &&
    cp "${vantrel[-1]}" "$scratch/vantrel" || exit 2
  chmod 755 "$scratch"
  if ! chown -R "$uid:$gid" "$scratch" ||
     ! setpriv --reuid="$uid" --regid="$gid" --clear-groups \
         test -w "$scratch/cases" -a -x "$scratch/vantrel"; then
    rm -rf "$scratch"
    skip "running as root, and user $uid can't be switched to or can't use $scratch"
  fi
  echo "running as user nobody ($uid) in $scratch"
  setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    bash "$scratch/fault_cases.sh" "$scratch/cases" "$scratch/work" "$name" \
    "${vantrel[@]:0:${#vantrel[@]}-1}" "$scratch/vantrel"
  local code=$?
  case $code in 0|"$skip_code") rm -rf "$scratch" ;; esac
  exit "$code"
}

case_line_file_unreadable() {
  as_unprivileged_user
  setup
  chmod a-r lines.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  local code=$?
  chmod u+r lines.ldr
  expect_code 2 "$code"
  expect_stdout "Can't open file\nlines.ldr\nPress <Enter> to quit"
  expect_inputs_intact
  expect_absent trimmed.ldr removed.ldr
  expect_no_stderr
}

case_surface_file_unreadable() {
  as_unprivileged_user
  setup
  chmod a-r surface.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  local code=$?
  chmod u+r surface.ldr
  expect_code 2 "$code"
  expect_stdout "Can't open file\nsurface.ldr\nPress <Enter> to quit"
  expect_inputs_intact
  expect_absent trimmed.ldr removed.ldr
  expect_no_stderr
}

case_trimmed_file_read_only() {
  as_unprivileged_user
  setup
  echo "0 an older file" >trimmed.ldr
  chmod a-w trimmed.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 2 $?
  expect_stdout "Can't create file\ntrimmed.ldr\nPress <Enter> to quit"
  [ "$(cat trimmed.ldr)" = "0 an older file" ] || fail "trimmed.ldr was changed"
  expect_inputs_intact
  expect_absent removed.ldr
  expect_no_stderr
}

# A sub-file found in the library but unreadable: reported with its path
# when the surface file is opened, before any output is created.
case_subfile_unreadable() {
  as_unprivileged_user
  setup
  mkdir -p lib/parts
  echo '3 16 0 0 0 1 0 0 0 1 0' >lib/parts/sub.dat
  echo '1 16 0 0 0 1 0 0 0 1 0 0 0 1 SUB.DAT' >surface.ldr
  chmod a-r lib/parts/sub.dat
  tool -L lib surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  local code=$?
  chmod u+r lib/parts/sub.dat
  expect_code 2 "$code"
  expect_stdout "Can't open file\nlib/parts/sub.dat\nPress <Enter> to quit"
  expect_absent trimmed.ldr removed.ldr
  expect_no_stderr
}

# ------------------------------------------------------------------------
# An output that names an input, or the other output, under another name:
# refused before anything is created, the inputs byte for byte as they were.

case_trimmed_is_line_file_by_absolute_path() {
  setup
  tool surface.ldr lines.ldr "$PWD/lines.ldr" removed.ldr </dev/null >"$out"
  expect_refused $? "$PWD/lines.ldr"
}

case_trimmed_is_line_file_through_folder_and_up() {
  setup
  mkdir sub
  tool surface.ldr lines.ldr sub/../lines.ldr removed.ldr </dev/null >"$out"
  expect_refused $? sub/../lines.ldr
}

case_trimmed_is_symbolic_link_to_line_file() {
  setup
  ln -s lines.ldr link.ldr
  tool surface.ldr lines.ldr link.ldr removed.ldr </dev/null >"$out"
  expect_refused $? link.ldr
  [ -L link.ldr ] || fail "link.ldr is no longer a symbolic link"
}

case_removed_is_symbolic_link_to_surface_file() {
  setup
  ln -s "$PWD/surface.ldr" link.ldr
  tool surface.ldr lines.ldr trimmed.ldr link.ldr </dev/null >"$out"
  expect_refused $? link.ldr
  [ -L link.ldr ] || fail "link.ldr is no longer a symbolic link"
}

case_trimmed_is_hard_link_to_line_file() {
  setup
  ln lines.ldr hard.ldr
  tool surface.ldr lines.ldr hard.ldr removed.ldr </dev/null >"$out"
  expect_refused $? hard.ldr
  expect_file hard.ldr "$base/lines.ldr"
}

case_removed_is_hard_link_to_surface_file() {
  setup
  ln surface.ldr hard.ldr
  tool surface.ldr lines.ldr trimmed.ldr hard.ldr </dev/null >"$out"
  expect_refused $? hard.ldr
  expect_file hard.ldr "$base/surface.ldr"
}

case_trimmed_through_linked_folder() {
  setup
  ln -s . here
  tool surface.ldr lines.ldr here/lines.ldr removed.ldr </dev/null >"$out"
  expect_refused $? here/lines.ldr
}

case_removed_is_link_to_trimmed_path() {
  # Neither output exists yet; creating the removed-line file through the
  # link would create the trimmed line file, and the two would overwrite
  # each other.
  setup
  ln -s trimmed.ldr link.ldr
  tool surface.ldr lines.ldr trimmed.ldr link.ldr </dev/null >"$out"
  expect_refused $? trimmed.ldr
  [ -L link.ldr ] || fail "link.ldr is no longer a symbolic link"
}

case_picture_is_symbolic_link_to_line_file() {
  setup
  ln -s lines.ldr link.svg
  tool --picture link.svg surface.ldr lines.ldr trimmed.ldr removed.ldr \
    </dev/null >"$out"
  expect_refused $? link.svg
  [ -L link.svg ] || fail "link.svg is no longer a symbolic link"
}

case_picture_is_link_to_trimmed_path() {
  # As with the removed-line file: the picture would overwrite the trimmed
  # line file, which doesn't exist yet.
  setup
  ln -s trimmed.ldr link.svg
  tool --picture link.svg surface.ldr lines.ldr trimmed.ldr removed.ldr \
    </dev/null >"$out"
  expect_refused $? link.svg
  [ -L link.svg ] || fail "link.svg is no longer a symbolic link"
}

case_trimmed_is_symbolic_link_to_subfile() {
  setup
  mkdir -p lib/p
  echo '3 16 0 0 0 1 0 0 0 1 0' >lib/p/sub.dat
  cp lib/p/sub.dat "$work.sub"
  echo '1 16 0 0 0 1 0 0 0 1 0 0 0 1 Sub.dat' >surface.ldr
  ln -s lib/p/sub.dat link.ldr
  tool --library lib surface.ldr lines.ldr link.ldr </dev/null >"$out"
  local code=$?
  expect_code 2 "$code"
  expect_stdout "Can't create file\nlink.ldr\nIt names an input or another output\nPress <Enter> to quit"
  expect_file lib/p/sub.dat "$work.sub"
  expect_absent trimmed.ldr removed.ldr
  expect_no_stderr
}

# ------------------------------------------------------------------------
# Inputs too large to commit, made here. A text line is one record however
# long, and memory follows the longest line, not the file.

repeat_char() {  # char count
  head -c "$2" /dev/zero | tr '\0' "$1"
}

case_lines_of_10_megabytes() {
  # The surface file: one triangle followed by 10 MiB of text on its line,
  # and no line end. The line file: a comment of 10 MiB, then a line record
  # with 10 MiB of text after its fields.
  setup
  local mib=$((10 * 1024 * 1024))
  { printf '3 16 -1 5 -1 -1 5 3 3 5 -1 '; repeat_char s "$mib"; } >surface.ldr
  { printf '0 '; repeat_char c "$mib"; printf '\n'; } >"$work.comment"
  { cat "$work.comment"; printf '2 16 0 0 0 0 10 0 '; repeat_char x "$mib"; printf '\n'; } >lines.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  expect_stdout_file "$worked/stdout"
  expect_file trimmed.ldr "$worked/expected/trimmed.ldr"
  expect_file removed.ldr "$work.comment"
  expect_no_stderr
}

# 1000 line records (each trimmed by the one triangle at y = 5), then 100000
# comments: the comments don't count towards the line limit.
make_1000_lines_then_comments() {
  cp "$worked/surface.ldr" surface.ldr
  yes '2 16 0 0 0 0 10 0' | head -n 1000 >lines.ldr
  seq 1 100000 | sed 's/^/0 comment /' >"$work.comments"
  cat "$work.comments" >>lines.ldr
}

case_1000_lines_then_100000_comments() {
  setup
  make_1000_lines_then_comments
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  local dots
  dots=$(repeat_char . 1000)
  expect_stdout "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\n1000 lines in file 2\nComputing intersections\n$dots\n1000 trim(s) performed\nWriting output file\n1000 line(s) written\n"
  {
    printf '0 Lines lines.ldr trimmed by surface.ldr\n0 Name: trimmed.ldr\n0 Author: Kolvane\n0\n'
    yes '2 24 0.000000 0.000000 0.000000 0.000000 5.000000 0.000000' | head -n 1000
    printf '0\n'
  } >"$work.trimmed"
  expect_file trimmed.ldr "$work.trimmed"
  expect_file removed.ldr "$work.comments"
  expect_no_stderr
}

case_1001st_line_after_100000_comments() {
  # The limit is crossed at the very end, when every comment has gone to
  # the removed-line file: the run fails, and neither output is left.
  setup
  make_1000_lines_then_comments
  echo '2 16 0 0 0 0 10 0' >>lines.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 3 $?
  expect_stdout "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\nToo many lines in file 2\nAt most 1000 lines; --no-limits allows 10000000\nPress <Enter> to quit"
  expect_only surface.ldr lines.ldr
  expect_no_stderr
}

# ------------------------------------------------------------------------
# Outputs replace what stood at their paths only when the run succeeds. A
# run that fails after its outputs are made leaves the folder as it was:
# an older output byte for byte, no new file, no temporary. Cases marked
# "# wine" run under wine too (tests/faults.cmake).

# A copy of the work folder, beside it, to compare with after a run.
snapshot() {
  rm -rf "$work.before"
  cp -a "$work" "$work.before" || exit 2
}

# The work folder is as the snapshot: every file byte for byte, every link
# the same link, nothing more and nothing less.
expect_as_before() {
  local changes
  changes=$(diff -r --no-dereference "$work.before" "$work" 2>&1) ||
    fail "the work folder changed: $changes"
}

make_older_outputs() {
  echo "0 an older trimmed line file" >trimmed.ldr
  echo "0 an older removed-line file" >removed.ldr
}

# Makes a failing run twice: with no outputs there, then with older ones.
expect_failure_keeps_folder() {  # code expected-stdout arguments...
  local code=$1 expected=$2 older
  shift 2
  for older in no yes; do
    [ "$older" = no ] || make_older_outputs
    snapshot
    tool "$@" </dev/null >"$out"
    expect_code "$code" $?
    expect_stdout "$expected"
    expect_as_before
    expect_no_stderr
  done
}

# The base run's standard output up to the moment it writes the trimmed
# line file.
until_writing=$'\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\n4 lines in file 2\n1 sub-file reference(s) in Line file not followed; see --inline\n2 record(s) in Line file not read; first at line 14\nComputing intersections\n....\n2 trim(s) performed\nWriting output file\n'

case_triangle_limit_keeps_outputs() {  # wine
  setup
  yes '3 16 -1 5 -1 -1 5 3 3 5 -1' | head -n 1001 >surface.ldr
  expect_failure_keeps_folder 3 "\nRead Tri/Quad file...\nToo many triangles in file 1\nAt most 1000 triangles; --no-limits allows 10000000\nPress <Enter> to quit" \
    surface.ldr lines.ldr trimmed.ldr removed.ldr
}

case_line_limit_keeps_outputs() {  # wine
  # The removed-line file has had the records before the limit.
  setup
  yes '2 16 0 0 0 0 10 0' | head -n 1000 >>lines.ldr
  expect_failure_keeps_folder 3 "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\nToo many lines in file 2\nAt most 1000 lines; --no-limits allows 10000000\nPress <Enter> to quit" \
    surface.ldr lines.ldr trimmed.ldr removed.ldr
}

case_line_limit_keeps_linked_output() {  # wine
  # Through a symbolic link, the file it points to is kept.
  setup
  mkdir real
  echo "0 an older trimmed line file" >real/trimmed.ldr
  ln -s real/trimmed.ldr trimmed.ldr
  yes '2 16 0 0 0 0 10 0' | head -n 1000 >>lines.ldr
  snapshot
  tool surface.ldr lines.ldr trimmed.ldr </dev/null >"$out"
  expect_code 3 $?
  expect_as_before
  expect_no_stderr
}

case_subfile_unreadable_keeps_outputs() {
  as_unprivileged_user
  setup
  # The library lies beside the work folder: the snapshot can't copy an
  # unreadable file.
  rm -rf "$work.lib"
  mkdir -p "$work.lib/parts"
  echo '3 16 0 0 0 1 0 0 0 1 0' >"$work.lib/parts/sub.dat"
  echo '1 16 0 0 0 1 0 0 0 1 0 0 0 1 SUB.DAT' >surface.ldr
  chmod a-r "$work.lib/parts/sub.dat"
  expect_failure_keeps_folder 2 "Can't open file\n$work.lib/parts/sub.dat\nPress <Enter> to quit" \
    -L "$work.lib" surface.ldr lines.ldr trimmed.ldr removed.ldr
  rm -rf "$work.lib"
}

# A surface file that can't be read to its end: a terminal whose other
# side closes while the run reads it (script(1) makes the terminal, and
# feeds it from a pipe that this script keeps open; the first 16 KiB, read
# ahead when the file is opened, are comments). The run gets no hang-up
# signal (it is ignored); its read fails instead.
surface_read_fails_run() {  # older-outputs(yes|no)
  setup
  [ "$1" = no ] || make_older_outputs
  snapshot
  rm -f "$work.fifo" "$work.code" "$out"
  mkfifo "$work.fifo"
  exec 3<>"$work.fifo"
  seq 1 2000 | sed "s/^/0 comment /" >&3
  local command
  printf -v command '%q ' "${vantrel[@]}" /dev/stdin lines.ldr trimmed.ldr removed.ldr
  script -qec "trap '' HUP; $command >$(printf %q "$out") 2>$(printf %q "$err"); echo \$? >$(printf %q "$work.code")" \
    /dev/null <"$work.fifo" >/dev/null 2>&1 &
  local terminal=$! tries=0
  until [ "$(find . -maxdepth 1 -name '.vantrel-*' | wc -l)" = 2 ]; do
    tries=$((tries + 1))
    if [ "$tries" = 600 ]; then
      fail "the run made no two temporaries in 60 seconds"
      break
    fi
    sleep 0.1
  done
  kill -KILL "$terminal"
  wait "$terminal" 2>/dev/null
  exec 3>&-
  rm -f "$work.fifo"
  tries=0
  until [ -s "$work.code" ] || [ "$tries" = 600 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  expect_code 2 "$(cat "$work.code" 2>/dev/null)"
  expect_stdout "\nRead Tri/Quad file...\nCan't open file\n/dev/stdin\nPress <Enter> to quit"
  expect_as_before
  expect_no_stderr
}

case_surface_read_fails_keeps_outputs() {
  surface_read_fails_run no
  surface_read_fails_run yes
}

# As root a move over /dev/full would replace the device: a device is
# written in place, and nothing is made in /dev.
expect_devices_intact() {
  [ -c /dev/full ] || fail "/dev/full is no longer a character device"
  [ -c /dev/null ] || fail "/dev/null is no longer a character device"
  local left
  left=$(find /dev -maxdepth 1 -name '.vantrel-*' 2>/dev/null)
  [ -z "$left" ] || fail "temporaries in /dev: $left"
}

case_removed_write_error_keeps_outputs() {  # wine
  setup
  expect_failure_keeps_folder 2 "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\nCan't write file\n/dev/full\nPress <Enter> to quit" \
    surface.ldr lines.ldr trimmed.ldr /dev/full
  expect_devices_intact
}

case_trimmed_write_error_keeps_outputs() {  # wine
  setup
  expect_failure_keeps_folder 2 "${until_writing}Can't write file\n/dev/full\nPress <Enter> to quit" \
    surface.ldr lines.ldr /dev/full removed.ldr
  expect_devices_intact
}

case_removed_read_only_keeps_trimmed() {
  # Refused after the trimmed line file is made: that one is discarded.
  as_unprivileged_user
  setup
  make_older_outputs
  chmod a-w removed.ldr
  snapshot
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 2 $?
  expect_stdout "Can't create file\nremoved.ldr\nPress <Enter> to quit"
  expect_as_before
  expect_no_stderr
}

# A run interrupted while its outputs are made: the line file is a pipe
# that this script keeps open, so the run waits in it. The first 16 KiB
# (the block read ahead when the file is opened) are comments.
interrupted_run() {  # signal older-outputs(yes|no)
  setup
  [ "$2" = no ] || make_older_outputs
  snapshot
  rm -f "$work.fifo"
  mkfifo "$work.fifo"
  exec 3<>"$work.fifo"
  { seq 1 2000 | sed 's/^/0 comment /'; cat lines.ldr; } >&3
  env --default-signal=INT,TERM,HUP timeout 60 "${vantrel[@]}" \
    surface.ldr "$work.fifo" trimmed.ldr removed.ldr </dev/null >"$out" 2>"$err" &
  local pid=$! tries=0
  until [ "$(find . -maxdepth 1 -name '.vantrel-*' | wc -l)" = 2 ]; do
    tries=$((tries + 1))
    if [ "$tries" = 600 ]; then
      fail "the run made no two temporaries in 60 seconds"
      break
    fi
    sleep 0.1
  done
  kill -"$1" "$pid"
  wait "$pid"
  local code=$?
  exec 3>&-
  rm -f "$work.fifo"
  expect_code "$(( 128 + $(kill -l "$1") ))" "$code"
  expect_as_before
  expect_no_stderr
}

case_interrupted_run_keeps_outputs() {
  local signal older
  for signal in INT TERM HUP; do
    for older in no yes; do interrupted_run "$signal" "$older"; done
  done
}

# Another program holds an output open without letting it be deleted (on
# Windows; VANTREL_HOLD_OPEN is the program, tests/hold_open.cc): it can't
# be replaced, so the run fails when it would move the outputs, and neither
# output is replaced.
held_open_run() {  # the output held
  setup
  make_older_outputs
  snapshot
  rm -f "$work.hold" "$work.held"
  mkfifo "$work.hold"
  "${launcher[@]}" "$VANTREL_HOLD_OPEN" "$1" <"$work.hold" >"$work.held" 2>/dev/null &
  local holder=$! tries=0
  exec 5>"$work.hold"
  until grep -q held "$work.held" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" = 600 ]; then
      fail "$1 was not held within 60 seconds"
      break
    fi
    sleep 0.1
  done
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  local code=$?
  exec 5>&-
  wait "$holder"
  rm -f "$work.hold"
  expect_code 2 "$code"
  expect_stdout "${until_writing}Can't write file\n$1\nPress <Enter> to quit"
  expect_as_before
}

case_trimmed_held_open() {  # wine only
  held_open_run trimmed.ldr
}

case_removed_held_open() {  # wine only
  # The trimmed line file could be moved, but is not.
  held_open_run removed.ldr
}

# Succeeding runs.

case_replaced_outputs_keep_permissions() {
  setup
  make_older_outputs
  chmod 640 trimmed.ldr
  chmod 604 removed.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  expect_base_outputs
  [ "$(stat -c %a trimmed.ldr)" = 640 ] || fail "trimmed.ldr: mode $(stat -c %a trimmed.ldr), not 640"
  [ "$(stat -c %a removed.ldr)" = 604 ] || fail "removed.ldr: mode $(stat -c %a removed.ldr), not 604"
  expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr
}

case_symbolic_link_outputs_replace_their_targets() {
  # One link to an older file (whose permissions stay), one to a file
  # that doesn't exist yet (made through the link).
  setup
  mkdir real
  echo "0 an older trimmed line file" >real/trimmed.ldr
  chmod 640 real/trimmed.ldr
  ln -s real/trimmed.ldr trimmed.ldr
  ln -s "$PWD/real/removed.ldr" removed.ldr
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  [ -L trimmed.ldr ] || fail "trimmed.ldr is no longer a symbolic link"
  [ -L removed.ldr ] || fail "removed.ldr is no longer a symbolic link"
  expect_file real/trimmed.ldr "$base/expected/trimmed.ldr"
  expect_file real/removed.ldr "$base/expected/removed.ldr"
  [ "$(stat -c %a real/trimmed.ldr)" = 640 ] || fail "real/trimmed.ldr: mode $(stat -c %a real/trimmed.ldr), not 640"
  expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr real \
    real/trimmed.ldr real/removed.ldr
  expect_no_stderr
}

case_outputs_in_folder_without_new_files() {
  # No temporary can be made beside them: written in place.
  as_unprivileged_user
  setup
  mkdir out
  echo "0 an older trimmed line file" >out/trimmed.ldr
  echo "0 an older removed-line file" >out/removed.ldr
  chmod a-w out
  tool surface.ldr lines.ldr out/trimmed.ldr out/removed.ldr </dev/null >"$out"
  local code=$?
  chmod u+w out
  expect_code 0 "$code"
  sed 's|^0 Name: trimmed.ldr|0 Name: out/trimmed.ldr|' "$base/expected/trimmed.ldr" >"$work.trimmed"
  expect_file out/trimmed.ldr "$work.trimmed"
  expect_file out/removed.ldr "$base/expected/removed.ldr"
  expect_only surface.ldr lines.ldr out out/trimmed.ldr out/removed.ldr
  expect_no_stderr
}

case_trimmed_to_stdout() {
  # Standard output is a pipe: /dev/stdout is written in place, the
  # trimmed lines first (the progress, buffered, follows at the end).
  setup
  tool surface.ldr lines.ldr /dev/stdout removed.ldr </dev/null | cat >"$out"
  expect_code 0 "${PIPESTATUS[0]}"
  sed 's|^0 Name: trimmed.ldr|0 Name: /dev/stdout|' "$base/expected/trimmed.ldr" >"$work.expected"
  cat "$base/stdout" >>"$work.expected"
  expect_stdout_file "$work.expected"
  expect_file removed.ldr "$base/expected/removed.ldr"
  expect_only surface.ldr lines.ldr removed.ldr
  expect_devices_intact
  expect_no_stderr
}

# ------------------------------------------------------------------------

if ! declare -F "case_$name" >/dev/null; then
  echo "no case named $name" >&2
  exit 2
fi
"case_$name"
if [ "$failed" != 0 ]; then
  echo "case $name failed (work folder $work)" >&2
  exit 1
fi
echo "case $name: passed"
