# Sourced by the repository's scripts, after steps.bash: the Debian 12
# packages that the scripts need, in one list by what needs them, and the one
# function that installs those that are missing.
#
#   need_packages build test    # every package of these groups
#
# As root it installs the missing ones with apt-get (adding Debian's i386
# architecture first where one of them is from it). As another user it
# prints the one apt-get line that installs them and stops the script, exit
# status 1. Where there is no dpkg-query (not Debian) it says so and goes on
# with what the machine has. Afterwards md3tools_missing_packages holds the
# packages that were missing.

declare -A md3tools_packages=(
    # The programs, through the presets: CMake, whose default generator is
    # make, and g++.
    [build]="cmake make g++"
    # The test suite in both builds: GoogleTest (its sources, and the
    # library where it fits), python3 for the comparison of every output
    # with the digests kept, and chromium with zlib for sideview's browser
    # tests (headless Chromium takes screenshots of its page; zlib reads
    # them).
    [test]="cmake make g++ googletest libgtest-dev python3 chromium zlib1g-dev"
    # scripts/check-format: clang-format 14, for which .clang-format was
    # written, over the files that git knows.
    [format]="git clang-format-14"
    # scripts/test-install: building against the installed reader
    # (pkg-config), the .deb (dpkg-dev) and lintian's check of it, a game's
    # project with Ninja and make, and the man pages rendered (man-db).
    [install]="pkg-config dpkg-dev ninja-build make lintian man-db"
    # scripts/fuzz: clang with its sanitizer runtimes and libFuzzer.
    [fuzz]="clang libclang-rt-14-dev"
    # scripts/test-windows: mingw-w64 with the POSIX thread model (the
    # toolchain files use it; it brings objdump), wine64, and wine32 from
    # Debian's i386 architecture, both with their recommends, as they were
    # tested. wine32 installs on a machine that cannot start 32-bit programs
    # too; test-windows then finds that out by starting it.
    # A game's build against the -dev zip also needs pkg-config and Ninja.
    [windows]="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 wine32:i386 pkg-config ninja-build"
    # scripts/test-bazel: Debian's Bazel, which works offline (it brings a
    # JDK), nginx, whose WebDAV PUT serves as Bazel's remote HTTP cache, and
    # the release build with a game's CMake project, whose side files Bazel's
    # must equal; git lists md3tools's files for the second workspace.
    [bazel]="bazel-bootstrap nginx cmake make g++ ninja-build python3 git"
    # scripts/test-linux-x86: the native code built for 32 bits, run under
    # qemu-i386 where this machine cannot start 32-bit programs.
    [linux-x86]="gcc-multilib g++-multilib qemu-user"
)

md3tools_missing_packages=()

need_packages() {
    local group package wanted=()
    for group in "$@"; do
        [ -n "${md3tools_packages[$group]+set}" ] || {
            echo "need_packages: no group of packages named $group" >&2
            return 2
        }
        for package in ${md3tools_packages[$group]}; do
            [[ " ${wanted[*]} " == *" $package "* ]] || wanted+=("$package")
        done
    done
    md3tools_missing_packages=()
    if ! command -v dpkg-query >/dev/null; then
        echo "$md3tools_script: cannot tell which packages are installed here (no dpkg-query);" \
            "on Debian 12 it needs: ${wanted[*]}" >&2
        return 0
    fi
    for package in "${wanted[@]}"; do
        [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" = "ii " ] ||
            md3tools_missing_packages+=("$package")
    done
    [ ${#md3tools_missing_packages[@]} -gt 0 ] || return 0

    local foreign=""
    if [[ " ${md3tools_missing_packages[*]}" == *:i386* ]] &&
        ! dpkg --print-foreign-architectures | grep -qx i386; then
        foreign=i386
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "$md3tools_script needs Debian packages that are not installed. Install them as root:" >&2
        echo "${foreign:+dpkg --add-architecture i386 && apt-get update && }apt-get install" \
            "${md3tools_missing_packages[*]}" >&2
        stop 1
    fi
    step "installing the Debian packages that $md3tools_script needs (minutes on a new machine):" \
        "${md3tools_missing_packages[*]}"
    [ -z "$foreign" ] || dpkg --add-architecture "$foreign"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${md3tools_missing_packages[@]}" >/dev/null
}
