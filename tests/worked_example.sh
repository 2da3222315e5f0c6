# Shared by the tests under Wine that install the worked example: a course of modules 1-3 (pages
# 1-4, 5-9 and 10-12) in C:\Shell\Algebra, and a package of module 4 (three pages) in C:\Package
# with the installer beside it. Sourced, after page_files.sh.

# Lays the worked example out afresh in the drive $1 (a prefix's drive_c), the installer $2.
worked_example() {  # drive installer
  rm -rf "$1/Shell" "$1/Package"
  mkdir -p "$1/Shell/Algebra/Content" "$1/Package/Content"
  for p in 1 2 3 4; do page "$1/Shell/Algebra/Content" $p 1 course; done
  for p in 5 6 7 8 9; do page "$1/Shell/Algebra/Content" $p 2 course; done
  for p in 10 11 12; do page "$1/Shell/Algebra/Content" $p 3 course; done
  for p in 1 2 3; do page "$1/Package/Content" $p 4 package; done
  printf 'Algebra\r\n1\r\n2\r\n3\r\n4\r\n' >"$1/Package/info.txt"
  cp "$2" "$1/Package/module-installer.exe"
}
