# Shared by the tests that lay out courses and packages on disk for the program to install.
# Sourced.

# Writes page `page` of module `module` into `folder`: its body and its companion text file,
# each saying where it came from (`origin`, "course" or "package").
page() {  # folder page module origin
  local name
  name=$(printf '%04d%04d' "$2" "$3")
  printf '{\\rtf1 page %s of module %s (%s)}' "$2" "$3" "$4" >"$1/$name.rtf"
  printf 'notes %s/%s %s' "$2" "$3" "$4" >"$1/$name.txt"
}
