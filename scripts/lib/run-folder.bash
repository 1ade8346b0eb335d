# Sourced by the scripts that keep files of their own for one run.
#
# make_run_folder: makes a new private folder for the run and prints its path. It
# lies in TMPDIR (default /tmp) when a folder can be made there; when not (a
# read-only or missing TMPDIR), in the first of /tmp, /var/tmp, the runtime and
# the cache folder that takes one, and says so on standard error. TMPDIR itself
# is left as it is: the programs run keep their own way with it.
make_run_folder() {
  local wanted=${TMPDIR:-/tmp} candidate folder
  for candidate in "$wanted" /tmp /var/tmp "${XDG_RUNTIME_DIR:-}" "${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}"; do
    [ -n "$candidate" ] || continue
    folder=$(mktemp -d -p "$candidate" 2>/dev/null) || continue
    if [ "$candidate" != "$wanted" ]; then
      echo "$(basename "$0"): the temporary folder $wanted cannot be written; this run's files are in $folder" >&2
    fi
    printf '%s\n' "$folder"
    return 0
  done
  echo "$(basename "$0"): no folder for this run's files can be made (TMPDIR=$wanted, /tmp, /var/tmp)" >&2
  return 1
}
