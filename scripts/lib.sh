# shellcheck shell=bash
# What the scripts share. Sourcing it makes the project's root the working directory.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
readonly root=$PWD

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# ---- Packages ----

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# install_packages <Debian package>...
# Installs those that are missing. On other systems the dependencies are left to the user, and CMake names them.
install_packages() {
    command -v dpkg-query >/dev/null || return 0
    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f '<${db:Status-Status}>' "$package" 2>/dev/null) == *'<installed>'* ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}"
    local apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=300)
    # One unreachable source fails the update, though the installation may not need it.
    as_root "${apt_get[@]}" update || true
    as_root "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
}

# fetch_sources <folder> <Debian source package>...
# Unpacks those that are missing into <folder>/<package>. They come from the machine's own Debian mirrors, through
# a private list, so that neither root nor a change to the machine's configuration is needed.
fetch_sources() {
    local folder=$1 package missing=()
    shift
    for package; do
        [[ -d $folder/$package ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Fetching the sources of ${missing[*]}"
    install_packages dpkg-dev
    local apt=$folder/apt
    rm -rf "$apt"
    mkdir -p "$apt"/{parts,lists/partial,cache}
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.{list,sources}; do
        [[ -r $file ]] || continue
        sed -E '/^\s*deb-src\s/d; s/^\s*deb\s/deb-src /; s/^Types:.*/Types: deb-src/' "$file" >"$apt/parts/${file##*/}"
    done
    local apt_get=(apt-get -qq -o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$apt/parts"
        -o "Dir::State::lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
    # Sources other than Debian's often have no source packages, which is worth a word only if ours are not found.
    "${apt_get[@]}" update 2>"$apt/update.log" || true
    for package in "${missing[@]}"; do
        (cd "$apt" && "${apt_get[@]}" source --download-only --only-source "$package" >/dev/null) ||
            fail "cannot fetch the sources of $package; see $apt/update.log"
        # apt has checked the files against the signed index.
        dpkg-source -q --no-check --extract "$apt/$package"_*.dsc "$apt/$package"
        mv "$apt/$package" "$folder/$package"
    done
    rm -rf "$apt"
}

# ---- Building ----

# configure <preset> [-D<variable>=<value>]...
# Installs what the preset needs with these options, and configures build/<preset>.
configure() {
    local preset=$1
    shift
    local packages=(cmake ninja-build libboost-dev libstb-dev) test_packages=(libgtest-dev libgmock-dev)
    local native_packages=(g++ zlib1g-dev libboost-thread-dev libpugixml-dev libhwy-dev)
    case $preset in
    release | asan | tsan) packages+=("${native_packages[@]}") ;;
    fuzz) packages+=("${native_packages[@]}" clang libclang-rt-dev) ;;
    windows)
        packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64)
        test_packages=(googletest)
        ;;
    *) fail "unknown preset '$preset'; there are release, asan, tsan, fuzz and windows" ;;
    esac
    [[ $* == *-DQUOVAR_BUILD_TESTS=OFF* ]] || packages+=("${test_packages[@]}")
    [[ $* != *-DQUOVAR_BUILD_BENCHMARKS=ON* ]] || packages+=(libbenchmark-dev libopencv-imgproc-dev)
    install_packages "${packages[@]}"
    [[ $preset != windows ]] || fetch_sources "$root/build/windows/sources" pugixml highway

    echo "Configuring build/$preset"
    local werror=OFF
    [[ -z ${CI:-} ]] || werror=ON
    cmake --preset "$preset" -DQUOVAR_WERROR=$werror -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" \
        "$@" >/dev/null
}

# build <preset> [target]...
build() {
    local preset=$1
    shift
    # Ninja's own choice of two more jobs than processors can exhaust the memory of a small machine.
    cmake --build --preset "$preset" --parallel "$(job_count)" --target "${@:-all}"
}

job_count() {
    echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

# ---- Running ----

# GCC 12's sanitizers cannot start under the wider address randomisation of newer kernels. Some containers forbid
# switching it off.
with_fixed_addresses() {
    if setarch -R true 2>/dev/null; then setarch -R "$@"; else "$@"; fi
}

in_wine_prefix() {
    "$root/cmake/in-wine-prefix" "$root/build/windows" "$@"
}

# Keeps Wine's server and services up until the script ends. Otherwise a test would start them anew, and CTest would
# wait for them to let go of its output.
start_wine() {
    mkdir -p "$root/build/windows/wine"
    stop_wine
    trap stop_wine EXIT
    local log=$root/build/windows/wine.log
    { in_wine_prefix wineserver --persistent && in_wine_prefix wine wineboot; } </dev/null &>"$log" ||
        fail "Wine does not start; see $log"
}

stop_wine() {
    in_wine_prefix wineserver --kill || true
    in_wine_prefix wineserver --wait
}

# use_producers <folder>
# Sets the four environment variables that Init needs.
use_producers() {
    export GENICAM_GENTL64_PATH=$1 QUOVAR_GENICAM_ROOT=$1 QUOVAR_GENICAM_LOG_CONFIG=$1 QUOVAR_GENICAM_CACHE=$1
}

# run_on_simulator <preset> <program> [argument]...
# Runs a program of build/<preset>/bin from that build folder, with the simulated producers as its cameras: those of
# build/<preset>/lib, or only those of its subfolder $producers.
run_on_simulator() (
    local preset=$1 program=$2
    shift 2
    cd "$root/build/$preset"
    local folder=$PWD command=("bin/$program")
    if [[ $preset == windows ]]; then
        folder=Z:$folder
        command=(in_wine_prefix wine "bin/$program.exe")
    fi
    use_producers "$folder/lib${producers:+/$producers}"
    "${command[@]}" "$@"
)
