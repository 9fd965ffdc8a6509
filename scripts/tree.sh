# Sourced by the scripts that build in the checkout. Root is needed for the packages only; every
# file that lands in the checkout belongs to the checkout's owner, so that the owner can build
# there again without root.

tree="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Run by root (su -c, sudo) in a checkout that belongs to someone else, the rest of the calling
# script goes on as that owner; the package step, done by then, finds nothing missing.
continue_as_tree_owner() {
  ((EUID == 0)) || return 0
  local owner
  owner=$(stat -c %U "$tree")
  [[ $owner != root && $owner != UNKNOWN ]] || return 0
  echo "${0##*/}: going on as $owner, who owns $tree" >&2
  exec runuser -u "$owner" -- "$@"
}

# A build folder left by an earlier run as root cannot be reused by a normal user; cmake's own
# message ("CMakeCache.txt ... Permission denied") does not say what to do.
require_own_folder() {
  local dir=$1
  if [[ -e $dir && ! -w $dir ]] || [[ -e $dir/CMakeCache.txt && ! -w $dir/CMakeCache.txt ]]; then
    echo "${0##*/}: $tree/$dir belongs to $(stat -c %U "$dir"), not to you; as root run:" \
      "su -c 'rm -r $(printf %q "$tree/$dir")', then start this again" >&2
    exit 1
  fi
}
