#!/bin/sh
# Writes md3tools/version.h for Bazel's build of sidecheck, with the version
# that CMakeLists.txt works out (docs/RELEASING.md): the project's version,
# and "-dev" behind it while the top entry of CHANGELOG.md says "not
# released yet".
#   bazel/version.sh CMakeLists.txt CHANGELOG.md cmake/version.h.in OUTPUT
set -eu
version=$(sed -n 's/^project(md3tools VERSION \([0-9][0-9.]*\) .*/\1/p' "$1")
top=$(grep -m 1 '^## ' "$2")
case $top in
    "## $version - not released yet") version=$version-dev ;;
    "## $version - "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]) ;;
    *)
        echo "the top entry of CHANGELOG.md, \"$top\", does not name the version $version" >&2
        exit 1
        ;;
esac
sed "s/@MD3TOOLS_VERSION@/$version/" "$3" >"$4"
