#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that are missing for the groups named: build, test, bench, fuzz, windows, lint.
# It needs root or sudo for that; without either, it names the packages to install by hand.
set -euo pipefail

packages=()
for group in "$@"; do
    case $group in
        build) packages+=(cmake ninja-build make gcc g++ libssl-dev pkg-config) ;;
        test) packages+=(libgtest-dev libgmock-dev) ;;
        bench) packages+=(libbenchmark-dev) ;;
        fuzz) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
        windows) packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64) ;;
        lint) packages+=(clang-format-14 clang-tidy-14 git shellcheck) ;;
        *) echo "usage: $0 [build] [test] [bench] [fuzz] [windows] [lint]" >&2; exit 2 ;;
    esac
done

if ! command -v apt-get >/dev/null; then
    echo "This system has no apt-get; assuming that it has the equivalents of: ${packages[*]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ $status == installed* ]] || missing+=("$package")
done
((${#missing[@]} > 0)) || exit 0

as_root=(env DEBIAN_FRONTEND=noninteractive)
if ((EUID != 0)); then
    # sudo asks for a password only where it needs one, and refuses at once where it has no terminal to ask on.
    if ! command -v sudo >/dev/null || ! sudo -v 2>/dev/null; then
        echo "These packages are missing: ${missing[*]}" >&2
        echo "Installing them takes root, or sudo for this user. As root, run:" \
             "apt-get update && apt-get install ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo "${as_root[@]}")
fi

echo "Installing missing packages: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -qq --yes --no-install-recommends "${missing[@]}"
