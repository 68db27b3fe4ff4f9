# Pruning of the dependency cache, sourced by deps.sh and quickjs.sh (with $cache and $prefix
# set). A prefix counts as used while its .complete file is younger than two weeks: every
# setup that finds it touches it.
drop_unused_prefixes() {
  local kind=$1 old
  for old in "$cache/deps/$kind"*; do
    [ -d "$old" ] && [ "$old" != "$prefix" ] || continue
    [ -n "$(find "$old/.complete" -mtime -14 2>/dev/null)" ] && continue
    rm -rf "$old"
  done
}
