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

# A refused output: its message and why, exit code 2, the inputs as they
# were and no output created.
expect_refused() {  # code path-in-message
  expect_code 2 "$1"
  expect_stdout "Can't create file\n%s\nIt names an input or another output\n" "$2"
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
  # The error message is written and flushed into the broken pipe; the
  # exit code is still the error's.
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
# The pause after an error is for a terminal only. Standard input closed,
# at its end, an open pipe, or a file or pipe with data in it: the run ends
# at once after its message, with no prompt, and reads nothing (the time
# limit of `tool` catches a pause that waits).

case_pause_stdin_closed() {
  setup
  tool surface.ldr lines.ldr <&- >"$out"
  expect_code 1 $?
  expect_stdout "Usage: Vantrel LdrawTriQuadFile LdrawLineFile LdrawTrimmedLineFileOut [LdrawLineRemovedFile]\nSee vantrel --help for the options\n"
  expect_no_stderr
}

case_pause_stdin_at_end() {
  setup
  local input
  for input in /dev/null "$work.empty"; do
    : >"$work.empty"
    tool surface.ldr lines.ldr nofolder/trimmed.ldr <"$input" >"$out"
    expect_code 2 $?
    expect_stdout "Can't create file\nnofolder/trimmed.ldr\nNo such folder: nofolder\n"
  done
  # An empty pipe whose writer has gone.
  : | tool surface.ldr lines.ldr nofolder/trimmed.ldr >"$out"
  expect_code 2 "${PIPESTATUS[1]}"
  expect_stdout "Can't create file\nnofolder/trimmed.ldr\nNo such folder: nofolder\n"
  expect_no_stderr
}

# A pipe whose writer stays, with nothing in it: a read would wait for ever.
case_pause_stdin_open_pipe() {
  setup
  rm -f "$work.fifo"
  mkfifo "$work.fifo"
  # Opened for reading and writing, the FIFO has a writer that this script
  # holds until the run has ended.
  exec 3<>"$work.fifo"
  tool surface.ldr lines.ldr nofolder/trimmed.ldr <"$work.fifo" >"$out"
  expect_code 2 $?
  exec 3>&-
  rm -f "$work.fifo"
  expect_stdout "Can't create file\nnofolder/trimmed.ldr\nNo such folder: nofolder\n"
  expect_no_stderr
}

# Standard input shared with the commands that follow: a file, and a
# script's loop that reads its lines from a pipe and runs the tool on each.
# A failed run leaves every byte to the next reader.
case_pause_leaves_standard_input() {
  setup
  printf '\nthe next command reads this\n' >"$work.input"
  { tool surface.ldr lines.ldr nofolder/trimmed.ldr >"$out"; echo $? >"$work.code"; cat >"$work.left"; } <"$work.input"
  expect_code 2 "$(cat "$work.code")"
  expect_stdout "Can't create file\nnofolder/trimmed.ldr\nNo such folder: nofolder\n"
  expect_file "$work.left" "$work.input"
  # Each of the three names fails (no folder): three runs, each its message.
  rm -f "$out" "$work.code"
  printf 'a\nb\nc\n' | while read -r stem; do
    tool surface.ldr lines.ldr "nofolder/$stem.ldr" >>"$out"
    echo $? >>"$work.code"
  done
  [ "$(cat "$work.code")" = "$(printf '2\n2\n2')" ] ||
    fail "the loop's exit codes: $(tr '\n' ' ' <"$work.code"), expected 2 2 2"
  expect_stdout "Can't create file\nnofolder/a.ldr\nNo such folder: nofolder\nCan't create file\nnofolder/b.ldr\nNo such folder: nofolder\nCan't create file\nnofolder/c.ldr\nNo such folder: nofolder\n"
  # A successful run leaves standard input alone.
  { tool surface.ldr lines.ldr trimmed.ldr removed.ldr >"$out"; echo $? >"$work.code"; cat >"$work.left"; } <"$work.input"
  expect_code 0 "$(cat "$work.code")"
  expect_file "$work.left" "$work.input"
  expect_base_outputs
}

# On a terminal, a failed run shows its message and "Press <Enter> to
# quit", and waits; Enter ends it with the error's code. tmux gives the run
# a terminal of its own (on a server of this case's own, ended after it).
case_pause_on_terminal() {
  command -v tmux >/dev/null || skip "needs tmux, to run the tool on a terminal"
  setup
  local server=vantrel-fault-$$ tries
  rm -f "$work.code"
  # The run, from a script of its own: tmux hands its command to sh.
  {
    # shellcheck disable=SC2016
    echo 'cd "$1" || exit 2; shift'
    printf '%q ' "${vantrel[@]}" surface.ldr lines.ldr nofolder/trimmed.ldr
    printf '2>%q\n' "$err"
    printf 'echo $? >%q\n' "$work.code"
  } >"$work.run"
  # The pane stays when the run has ended, to show what it printed.
  echo 'set -g remain-on-exit on' >"$work.tmux.conf"
  tmux -L "$server" -f "$work.tmux.conf" new-session -d -x 120 -y 10 \
    "bash $(printf %q "$work.run") $(printf %q "$work")" || {
    tmux -L "$server" kill-server 2>/dev/null
    skip "tmux can't start a session here"
  }
  # The pane as the run left it; trailing blank lines cut.
  pane() {
    tmux -L "$server" capture-pane -p -S - -t 0 2>/dev/null | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
  }
  local prompted="Can't create file
nofolder/trimmed.ldr
No such folder: nofolder
Press <Enter> to quit"
  tries=0
  until [ "$(pane)" = "$prompted" ] || [ -e "$work.code" ] || [ "$tries" = 300 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  if [ "$(pane)" != "$prompted" ]; then
    fail "the terminal shows, not the message and the prompt: $(pane | od -c | head -20)"
  else
    # A moment more: a run that didn't wait would have ended by now.
    sleep 0.3
    [ ! -e "$work.code" ] || fail "the run ended without waiting for Enter"
    tmux -L "$server" send-keys -t 0 Enter
    tries=0
    until [ -s "$work.code" ] || [ "$tries" = 300 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    expect_code 2 "$(cat "$work.code" 2>/dev/null || echo none)"
  fi
  tmux -L "$server" kill-server 2>/dev/null
  expect_inputs_intact
  expect_absent nofolder trimmed.ldr
  expect_no_stderr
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
  expect_stdout "Can't open file\nlines.ldr\n"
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
  expect_stdout "Can't open file\nsurface.ldr\n"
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
  expect_stdout "Can't create file\ntrimmed.ldr\n"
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
  expect_stdout "Can't open file\nlib/parts/sub.dat\n"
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
  expect_stdout "Can't create file\nlink.ldr\nIt names an input or another output\n"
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
  expect_stdout "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\n1000 lines in file 2\nComputing intersections\n$dots\n1000 trim(s) performed\n1000 line(s) changed\nWriting output file\n1000 line(s) written\n"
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
  expect_stdout "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\nToo many lines in file 2\nAt most 1000 lines; --no-limits allows 10000000\n"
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
until_writing=$'\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\n4 lines in file 2\n1 sub-file reference(s) in Line file not followed; see --inline\n2 record(s) in Line file not read; first at line 14\nComputing intersections\n....\n2 trim(s) performed\n2 line(s) changed\nWriting output file\n'

case_triangle_limit_keeps_outputs() {  # wine
  setup
  yes '3 16 -1 5 -1 -1 5 3 3 5 -1' | head -n 1001 >surface.ldr
  expect_failure_keeps_folder 3 "\nRead Tri/Quad file...\nToo many triangles in file 1\nAt most 1000 triangles; --no-limits allows 10000000\n" \
    surface.ldr lines.ldr trimmed.ldr removed.ldr
}

case_line_limit_keeps_outputs() {  # wine
  # The removed-line file has had the records before the limit.
  setup
  yes '2 16 0 0 0 0 10 0' | head -n 1000 >>lines.ldr
  expect_failure_keeps_folder 3 "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\nToo many lines in file 2\nAt most 1000 lines; --no-limits allows 10000000\n" \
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
  expect_failure_keeps_folder 2 "Can't open file\n$work.lib/parts/sub.dat\n" \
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
  expect_stdout "\nRead Tri/Quad file...\nCan't open file\n/dev/stdin\n"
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
  expect_failure_keeps_folder 2 "\nRead Tri/Quad file...\n1 triangles in Tri/Quad file\n\nRead Line file...\nCan't write file\n/dev/full\n" \
    surface.ldr lines.ldr trimmed.ldr /dev/full
  expect_devices_intact
}

case_trimmed_write_error_keeps_outputs() {  # wine
  setup
  expect_failure_keeps_folder 2 "${until_writing}Can't write file\n/dev/full\n" \
    surface.ldr lines.ldr /dev/full removed.ldr
  expect_devices_intact
}

case_picture_write_error_keeps_outputs() {
  # The picture's name says SVG; its file is /dev/full, through a link.
  setup
  ln -s /dev/full full.svg
  expect_failure_keeps_folder 2 "${until_writing}Can't write file\nfull.svg\n" \
    --picture full.svg surface.ldr lines.ldr trimmed.ldr removed.ldr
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
  expect_stdout "Can't create file\nremoved.ldr\n"
  expect_as_before
  expect_no_stderr
}

# An output that can't be created though its folder is there (one that
# takes no new file), or whose folder can't be told to be there or not (it
# lies in a folder that can't be searched): no hint that the folder is
# missing.
case_output_folder_not_missing_has_no_hint() {
  as_unprivileged_user
  setup
  mkdir full locked locked/sub
  chmod a-w full
  chmod a-x locked
  tool surface.ldr lines.ldr full/trimmed.ldr </dev/null >"$out"
  expect_code 2 $?
  expect_stdout "Can't create file\nfull/trimmed.ldr\n"
  tool surface.ldr lines.ldr locked/sub/trimmed.ldr </dev/null >"$out"
  local code=$?
  chmod u+wx full locked
  expect_code 2 "$code"
  expect_stdout "Can't create file\nlocked/sub/trimmed.ldr\n"
  expect_inputs_intact
  expect_only surface.ldr lines.ldr full locked locked/sub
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
  expect_stdout "${until_writing}Can't write file\n$1\n"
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

# An empty output path (an unset shell variable) is refused before anything
# is read: an input that can't be opened isn't even looked at.
case_empty_output_path_refused() {  # wine
  setup
  expect_failure_keeps_folder 2 "Can't create file\n\n" \
    surface.ldr lines.ldr trimmed.ldr ""
  expect_failure_keeps_folder 2 "Can't create file\n\n" \
    surface.ldr lines.ldr "" removed.ldr
  expect_failure_keeps_folder 2 "Can't create file\n\n" \
    missing.ldr lines.ldr trimmed.ldr ""
}

# A CR or LF in a file name would put a record into the trimmed file's
# header, which the next run would read as a line: it is written as '?'.
case_line_ends_in_file_names() {
  local name expected_name
  for name in $'x\n2 24 1 1 1 9 9 9' $'x\r2 24 1 1 1 9 9 9' $'x\r\n2 24 1 1 1 9 9 9'; do
    setup
    mv lines.ldr "$name"
    tool surface.ldr "$name" trimmed.ldr removed.ldr </dev/null >"$out"
    expect_code 0 $?
    expect_stdout_file "$base/stdout"
    expected_name=${name//$'\r'/?}
    expected_name=${expected_name//$'\n'/?}
    {
      echo "0 Lines $expected_name trimmed by surface.ldr"
      tail -n +2 "$base/expected/trimmed.ldr"
    } >"$work.expected"
    expect_file trimmed.ldr "$work.expected"
    expect_file removed.ldr "$base/expected/removed.ldr"
    expect_no_stderr
  done
}

# Paths to an open file (/dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N, and a
# link to one) are written as they come. Standard output redirected to a
# file: the trimmed file and the console's text both reach it, one after
# the other, and it stays the same file. Another process's descriptor is
# opened anew by its path: that file is written in place, never replaced.
case_outputs_through_open_files() {
  local path
  for path in /dev/fd/1 /proc/self/fd/1 /dev/stdout link.ldr; do
    setup
    ln -s /dev/fd/1 link.ldr
    : >a.txt
    local inode
    inode=$(stat -c %i a.txt)
    tool surface.ldr lines.ldr "$path" removed.ldr </dev/null >a.txt
    expect_code 0 $?
    {
      sed "s|^0 Name: trimmed.ldr|0 Name: $path|" "$base/expected/trimmed.ldr"
      cat "$base/stdout"
    } >"$work.expected"
    expect_file a.txt "$work.expected"
    [ "$(stat -c %i a.txt)" = "$inode" ] || fail "$path: a.txt was replaced"
    expect_file removed.ldr "$base/expected/removed.ldr"
    expect_only surface.ldr lines.ldr removed.ldr a.txt link.ldr
    expect_no_stderr
  done
  setup
  echo "0 an older file" >other.txt
  inode=$(stat -c %i other.txt)
  exec 5<>other.txt
  tool surface.ldr lines.ldr "/proc/$$/fd/5" removed.ldr </dev/null >"$out"
  expect_code 0 $?
  exec 5>&-
  sed "s|^0 Name: trimmed.ldr|0 Name: /proc/$$/fd/5|" "$base/expected/trimmed.ldr" >"$work.expected"
  expect_file other.txt "$work.expected"
  [ "$(stat -c %i other.txt)" = "$inode" ] || fail "other.txt was replaced"
  expect_stdout_file "$base/stdout"
  expect_only surface.ldr lines.ldr removed.ldr other.txt
  expect_no_stderr
}

# ------------------------------------------------------------------------
# Outputs of other users. Root sets them up, giving files to the users 1001
# and 1002 and the group 2000; the tool runs as user 1002 (groups 1002 and
# 2000) through setpriv, which takes any ids, no accounts needed. In a
# scratch folder under /tmp, where those users can reach the files (the
# build folder may lie where they can't), removed unless the case failed.

runner=1002         # runs the tool; its group has the same number
other_user=1001
shared_group=2000   # the runner is a member
scratch=

# Sets up the work folder in the scratch folder, with a copy of the
# executable there.
setup_for_other_users() {
  [ "$(id -u)" = 0 ] || skip "needs root, to give files to other users"
  command -v setpriv >/dev/null ||
    skip "needs setpriv (util-linux), to run as another user"
  scratch=$(mktemp -d /tmp/vantrel-users.XXXXXX) || exit 2
  chmod 755 "$scratch"
  cp "${vantrel[-1]}" "$scratch/vantrel" || exit 2
  chmod 755 "$scratch/vantrel"
  work=$scratch/work
  out=$scratch/stdout
  err=$scratch/stderr
  setup
  chmod 755 "$work"
  chmod 644 surface.ldr lines.ldr
}

# Runs the tool as the runner, like `tool`.
tool_as_runner() {
  timeout 60 setpriv --reuid="$runner" --regid="$runner" \
    --groups="$runner,$shared_group" \
    "${launcher[@]}" "$scratch/vantrel" "$@" 2>"$err"
}

expect_owner() {  # name user:group:mode
  local got
  got=$(stat -c %u:%g:%a "$1")
  [ "$got" = "$2" ] || fail "$1: owner, group and mode $got, not $2"
}

# A replaced file keeps its owner and group: the runner's own file, in a
# group of the runner's other than its first, is replaced and given that
# group; another user's file, which the runner may write through their
# group, is written in place, so that its owner can still read it.
case_outputs_keep_owner_and_group() {
  setup_for_other_users
  chmod 777 "$work"
  make_older_outputs
  chown "$other_user:$shared_group" trimmed.ldr
  chmod 660 trimmed.ldr
  chown "$runner:$shared_group" removed.ldr
  chmod 640 removed.ldr
  local inode
  inode=$(stat -c %i trimmed.ldr)
  tool_as_runner surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  expect_stdout_file "$base/stdout"
  expect_base_outputs
  expect_owner trimmed.ldr "$other_user:$shared_group:660"
  expect_owner removed.ldr "$runner:$shared_group:640"
  [ "$(stat -c %i trimmed.ldr)" = "$inode" ] || fail "trimmed.ldr was replaced, not written in place"
  expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr
  # Root may give the replacement any owner: it is replaced, owner kept.
  make_older_outputs
  tool surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  expect_base_outputs
  expect_owner trimmed.ldr "$other_user:$shared_group:660"
  expect_owner removed.ldr "$runner:$shared_group:640"
  expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr
}

# In a folder open to all with the sticky bit (as /tmp), another user's
# file can't be replaced by a move, though the runner may write it: it is
# written in place, and both outputs are complete.
case_other_users_output_in_sticky_folder() {
  setup_for_other_users
  chmod 1777 "$work"
  make_older_outputs
  chown "$runner:$runner" trimmed.ldr
  chown "$other_user:$other_user" removed.ldr
  chmod 666 removed.ldr
  tool_as_runner surface.ldr lines.ldr trimmed.ldr removed.ldr </dev/null >"$out"
  expect_code 0 $?
  expect_stdout_file "$base/stdout"
  expect_base_outputs
  expect_owner removed.ldr "$other_user:$other_user:666"
  expect_owner trimmed.ldr "$runner:$runner:644"
  expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr
}

# An output in a folder that takes no new file is written in place, only
# when the run has succeeded: a run that fails after it was created leaves
# it as it was.
case_output_in_folder_without_new_files_kept_on_failure() {
  setup_for_other_users
  mkdir out
  echo precious >out/o.ldr
  chown -R "$runner:$runner" out
  chmod 555 out
  snapshot
  tool_as_runner surface.ldr lines.ldr out/o.ldr missing/r.ldr </dev/null >"$out"
  expect_code 2 $?
  expect_stdout "Can't create file\nmissing/r.ldr\nNo such folder: missing\n"
  expect_as_before
  expect_no_stderr
  yes '3 16 -1 5 -1 -1 5 3 3 5 -1' | head -n 1001 >surface.ldr
  snapshot
  tool_as_runner surface.ldr lines.ldr out/o.ldr </dev/null >"$out"
  expect_code 3 $?
  expect_stdout "\nRead Tri/Quad file...\nToo many triangles in file 1\nAt most 1000 triangles; --no-limits allows 10000000\n"
  expect_as_before
  expect_no_stderr
}

# ------------------------------------------------------------------------
# Every step on files fails in turn: strace's fault injection fails one
# call of one system call per run, each call of each in turn. The outputs
# go each way there is: one replaced by a move, one written in place (a
# file of two names), one a device; then one written in place, one
# replaced and one new. Each run either succeeds, every output complete, or
# fails (code 2) and leaves every path as it was, and no temporary. Native
# only: under an emulator, strace would see the emulator's own calls.

file_calls='openat|open|creat|read|write|close|lseek|ftruncate|fchown|fchmod|link|linkat|rename|renameat|renameat2|unlink|unlinkat|newfstatat|fstat|stat|lstat|statfs|fstatfs|readlink|readlinkat|fcntl'

needs_strace() {
  command -v strace >/dev/null || skip "needs strace, to make system calls fail"
  strace -qq -o /dev/null true 2>/dev/null || skip "strace can't trace here"
}

# The outputs of the two mixes, and the arguments that run them.
make_mix() {  # 1|2
  setup
  make_older_outputs
  if [ "$1" = 1 ]; then
    ln removed.ldr removed-link.ldr
    # A picture written as it comes: its name says SVG, its file is a
    # device.
    ln -s /dev/null null.svg
    mix_args=(--picture null.svg surface.ldr lines.ldr trimmed.ldr removed.ldr)
  else
    # The replaced file is moved before the new one: when the new one's
    # move fails, the old file comes back.
    ln trimmed.ldr trimmed-link.ldr
    mix_args=(--picture picture.svg surface.ldr lines.ldr trimmed.ldr removed.ldr)
  fi
  snapshot
}

# The folder after a run that succeeded.
expect_mix_complete() {  # 1|2
  expect_file trimmed.ldr "$base/expected/trimmed.ldr"
  expect_file removed.ldr "$base/expected/removed.ldr"
  if [ "$1" = 1 ]; then
    expect_file removed-link.ldr "$base/expected/removed.ldr"
    expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr removed-link.ldr null.svg
  else
    expect_file trimmed-link.ldr "$base/expected/trimmed.ldr"
    grep -q '^<svg ' picture.svg || fail "picture.svg is not a picture"
    expect_only surface.ldr lines.ldr trimmed.ldr removed.ldr trimmed-link.ldr picture.svg
  fi
  expect_devices_intact
}

# The calls of file_calls that the run traced in $work.trace made, as
# "name count" lines.
calls_of_run() {
  sed -nE 's/^([a-z0-9_]+)\(.*/\1/p' "$work.trace" | grep -xE "$file_calls" |
    sort | uniq -c | awk '{print $2, $1}'
}

# Starts the folder again from the snapshot.
restore() {
  cd / && rm -rf "$work" && cp -a "$work.before" "$work" && cd "$work" || exit 2
}

# Removes the temporaries left in the folder, each of which must hold what
# a file held before the run.
kept_old_files_left() {
  local left old found
  for left in .vantrel-*.tmp; do
    [ -e "$left" ] || continue
    found=
    for old in "$work.before"/*; do
      if cmp -s "$old" "$left"; then found=1; fi
    done
    [ -n "$found" ] || fail "$left holds no file that was there before"
    rm -f "$left"
  done
}

# Runs the mix made by make_mix once for each call, in turn, of each of
# file_calls that it makes, that call changed as strace's `-e inject` is
# told by INJECTION ("error=EIO", "signal=INT"). Each run ends either with
# 0, the folder as after a run that succeeded (and, with
# CHECK_STDOUT=yes, the whole of the run's standard output), or with
# FAILURE_CODE, the folder as before.
sweep() {  # mix injection failure-code check-stdout
  local mix=$1 injection=$2 failure=$3 check_stdout=$4 call count k code runs=0
  local calls
  restore
  strace -qq -o "$work.trace" "${vantrel[@]}" "${mix_args[@]}" </dev/null >"$out" 2>"$err"
  expect_code 0 $?
  calls=$(calls_of_run)
  [ -n "$calls" ] || fail "strace saw no calls on files"
  expect_mix_complete "$mix"
  rm -rf "$work.after"
  cp -a "$work" "$work.after" || exit 2
  restore
  while read -r call count; do
    for ((k = 1; k <= count; k++)); do
      env --default-signal=INT,TERM,HUP timeout 60 strace -qq -o /dev/null \
        -e trace="$call" -e inject="$call:$injection:when=$k" \
        "${vantrel[@]}" "${mix_args[@]}" </dev/null >"$out" 2>"$err"
      code=$?
      runs=$((runs + 1))
      # Removing a replaced file, kept aside until the outputs are in
      # place, is the one step after them: where it fails, the run has
      # succeeded, and the old file stays under its temporary name.
      [ "$code" != 0 ] || ! [[ $call =~ ^unlink ]] || kept_old_files_left
      if [ "$code" = 0 ]; then
        diff -r --no-dereference "$work.after" "$work" >/dev/null ||
          fail "the run succeeded, but the folder is not as after a run: $(diff -r --no-dereference "$work.after" "$work" 2>&1)"
        [ "$check_stdout" != yes ] || expect_stdout_file "$base/stdout"
        restore
      elif [ "$code" = "$failure" ]; then
        expect_as_before
      else
        fail "exit code $code"
      fi
      expect_no_stderr
      if [ "$failed" != 0 ]; then
        echo "mix $mix, $call call $k: $injection" >&2
        return
      fi
    done
  done <<<"$calls"
  expect_devices_intact
  echo "mix $mix, $injection: $runs runs"
}

case_failure_at_any_step_keeps_every_path() {  # native
  needs_strace
  local mix
  for mix in 1 2; do
    make_mix "$mix"
    sweep "$mix" error=EIO 2 no
    [ "$failed" = 0 ] || return
  done
}

# Once the outputs start to move into place, an interrupt no longer stops
# the run: it finishes, prints its closing line and ends with 0. Before,
# the run ends by the signal and leaves every path as it was. strace
# delivers the signal as a call begins: at the first step of the commit,
# the keeping of the replaced file under a second name, and at the move,
# each signal; then SIGINT at every file call of the run in turn.
case_interrupt_while_outputs_move_lets_run_finish() {  # native
  needs_strace
  local signal call
  make_mix 1
  for signal in INT TERM HUP; do
    for call in link rename; do
      restore
      env --default-signal=INT,TERM,HUP timeout 60 strace -qq -o /dev/null \
        -e trace="$call" -e inject="$call:signal=$signal:when=1" \
        "${vantrel[@]}" "${mix_args[@]}" </dev/null >"$out" 2>"$err"
      expect_code 0 $?
      expect_stdout_file "$base/stdout"
      expect_mix_complete 1
      expect_no_stderr
    done
  done
  sweep 1 signal=INT 130 yes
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
[ -z "$scratch" ] || rm -rf "$scratch"
echo "case $name: passed"
