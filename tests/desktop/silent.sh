#!/usr/bin/env bash
# Runs a checker and fails when it fails or says anything at all: validators
# report warnings without failing. --drop-stdout ignores the normal output
# (a formatted page) and checks only what goes to standard error.
set -uo pipefail
drop=false
[ "${1:-}" = --drop-stdout ] && drop=true && shift
if ! command -v "$1" >/dev/null; then
  echo "$1 is not installed (scripts/deps.sh lists the test packages)"
  exit 1
fi
if $drop; then said=$("$@" 2>&1 >/dev/null); else said=$("$@" 2>&1); fi
status=$?
[ -n "$said" ] && printf '%s\n' "$said"
[ "$status" -eq 0 ] && [ -z "$said" ]
