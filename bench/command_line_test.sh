#!/bin/sh
# The benchmark's command line, each case read before any server starts:
# the words its table knows, the values they refuse, the usage on --help.
# Usage: command_line_test.sh PATH/TO/xprismoire-bench
bench=$1
failed=0
# expected status | what standard error (or, for --help, standard output) holds | arguments
while IFS='|' read -r status says args; do
    # shellcheck disable=SC2086 # the arguments are words
    out=$(timeout 20 "$bench" $args 2>&1)
    got=$?
    case $out in
        *"$says"*) ;;
        *) echo "FAIL: $args: said \"$out\", not \"$says\""; failed=1 ;;
    esac
    if [ "$got" != "$status" ]; then
        echo "FAIL: $args: status $got, not $status"
        failed=1
    fi
done <<'CASES'
2|unknown option "--bogus"|--bogus
2|--rounds takes a whole number from 1 to 1000, not "x"|--rounds x
2|--rounds takes a whole number from 1 to 1000, not "0"|--rounds 0
2|--rounds takes a whole number from 1 to 1000, not "3x"|--rounds 3x
2|--scale takes a number above 0, not "-1"|--scale -1
2|--scale takes a number above 0, not "nan"|--scale nan
2|--against takes OTHER-BENCH after it|--against
2|unknown option "-smoke"|-smoke
0|--against OTHER-BENCH|--help
0|--rounds N|--smoke --help
CASES
exit $failed
