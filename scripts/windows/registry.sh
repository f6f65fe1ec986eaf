# shellcheck shell=bash
# Reading a key of the Windows registry under wine, telling a key that is not
# there from a `reg` that failed. Sourced, never run:
#   source "$here/registry.sh"

registry_scripts=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# reg_key BUILD_DIR KEY: prints what `reg query KEY` lists of the key (its
# values and subkeys, one a line, without CRs) and returns 0 when the key is
# there; returns 1, printing nothing, when reg says that there is no such
# key; any other outcome (wine or reg failing, an answer of another kind) is
# told on standard error and returns 2.
reg_key() {
  local build=$1 key=$2 listing status=0
  listing=$("$registry_scripts/wine-run.sh" "$build" reg query "$key" 2>&1) || status=$?
  listing=$(tr -d '\r' <<<"$listing")
  if [ $status -eq 0 ]; then
    printf '%s\n' "$listing"
    return 0
  fi
  # Wine's reg: "reg: Unable to find the specified registry key"; Windows':
  # "ERROR: The system was unable to find the specified registry key or value."
  if [ $status -eq 1 ] && [[ $listing == *"nable to find the specified registry key"* ]]; then
    return 1
  fi
  echo "reg query $key failed (exit status $status):" >&2
  printf '%s\n' "$listing" >&2
  return 2
}
