#!/bin/sh
# Opens the shipped database files with the sqlcipher shell and checks a few rows.
set -eu
shell=$1
dir=$2
fail=0
check() {  # file key sql expected
  got=$(printf "PRAGMA key='%s';\n.headers off\n%s\n" "$2" "$3" | "$shell" "$dir/$1" 2>&1 | tail -n 1)
  if [ "$got" != "$4" ]; then
    echo "FAIL $1: $3 gave '$got', expected '$4'"
    fail=1
  else
    echo "ok   $1: $3 = $4"
  fi
}
check bsd.str 529164zk "SELECT count(*) FROM oprliste;" 11
check bsd.str 529164zk "SELECT sum(ADET) FROM oprliste WHERE SISTEMDEN = 0;" 6400
check bsd.str 529164zk "SELECT OPRAD FROM oprliste WHERE KEYID = 11;" MW
check bsd.str 529164zk "SELECT count(*) FROM GenelAyar;" 1
check lng.qwe korupe "SELECT count(DISTINCT LangID) FROM Lang;" 2
check lng2.qwe korupe "SELECT count(*) FROM GenelAyar;" 1
# Without the key the file is not readable.
if printf ".tables\n" | "$shell" "$dir/bsd.str" 2>/dev/null | grep -q oprliste; then
  echo "FAIL bsd.str is readable without its key"
  fail=1
fi
exit $fail
