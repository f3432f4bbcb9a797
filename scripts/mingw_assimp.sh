#!/usr/bin/env bash
# Cross-builds Assimp for 32-bit Windows (MinGW-w64 i686) from Debian's source package of the
# version the Linux build links (libassimp-dev), with every Debian patch applied, as a static
# library installed in DIR/prefix. Its dependencies are built the same way or come from Debian's
# MinGW packages: Draco from Debian's source (Debian's patch makes Assimp link it), minizip from
# Debian's zlib source (contrib/minizip, found through a small minizip.pc), zlib from
# libz-mingw-w64-dev, the stb and utf8cpp headers of libstb-dev and libutfcpp-dev through an
# include folder of their own. Two things of our own go in (scripts/mingw_assimp/): the patches
# that make the 32-bit library fail where the 64-bit Linux one does (*.patch), and sinf, cosf, sincosf
# compiled from Debian's glibc source (libm/), which Assimp's float trigonometry then uses: the
# Windows build computes the same floats as the Linux one.
#
#   scripts/mingw_assimp.sh DIR
#
# The sources are fetched with apt's source command through a private apt configuration in
# DIR/apt: deb-src entries for the Debian archives the machine's apt already uses (the system's
# apt sources are left as they are). Everything stays in DIR; a second run with the same
# versions and the same script does nothing. TARVOLD_JOBS sets the parallel jobs (default: one
# per processor).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${TARVOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}
toolchain=$here/cmake/mingw-w64-i686.cmake
prefix=$dir/prefix
triplet=i686-w64-mingw32

# source-version PACKAGE: the Debian source version of an installed binary package.
source_version() {
  local v
  v=$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null) || true
  if [[ -z $v ]]; then
    echo "mingw_assimp: $1 is not installed: run scripts/setup.sh" >&2
    exit 1
  fi
  echo "$v"
}
assimp_version=$(source_version libassimp-dev)
draco_version=$(source_version libdraco-dev)
zlib_version=$(source_version zlib1g-dev)
glibc_version=$(source_version "libc6:$(dpkg --print-architecture)")  # the C library the Linux build runs with
own=$here/scripts/mingw_assimp
for p in libz-mingw-w64-dev libstb-dev libutfcpp-dev dpkg-dev pkgconf; do source_version "$p" >/dev/null; done

own_hash=$(cat "$0" "$toolchain" "$own"/*.patch "$own"/libm/* | sha256sum | cut -c1-16)
stamp_text="assimp $assimp_version draco $draco_version zlib $zlib_version glibc $glibc_version script $own_hash"
if [[ -f $prefix/.stamp && $(cat "$prefix/.stamp") == "$stamp_text" ]]; then
  echo "mingw_assimp: Assimp $assimp_version for $triplet is up to date in $prefix"
  exit 0
fi
started=$(date +%s)
echo "mingw_assimp: building Assimp $assimp_version for $triplet in $dir (-j$jobs)"

# == sources: a private apt configuration with a deb-src line for each Debian archive the
# machine's apt reads binary packages from, in apt's order (the main archive before its updates:
# apt fetches a version that several list from the first).
apt=$dir/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
options=""
[[ -f $keyring ]] && options="[signed-by=$keyring] "
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' 'Origin: Debian' |
  awk '!seen[$0]++' | while read -r uri release component; do
    echo "deb-src $options$uri $release $component"
  done >"$apt/sources.list"
if [[ ! -s $apt/sources.list ]]; then
  echo "mingw_assimp: apt reads no Debian archive here (apt-get indextargets lists none)" >&2
  exit 1
fi
apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" -q update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 1; }

src=$dir/src
mkdir -p "$src"
# fetch PACKAGE VERSION...: apt-get source of the first version that downloads (an archive's
# index may name a version whose files its mirror no longer holds), unpacked with Debian's
# patches applied. Prints the source folder. FETCH_PATCHES: our own patches applied after them.
fetch() {
  local package=$1 version upstream folder key patch
  shift
  for version in "$@"; do
    upstream=${version#*:}
    upstream=${upstream%-*}
    folder=$src/$package-$upstream
    key="$version ${FETCH_PATCHES:-}"
    if [[ -f $folder/.fetched && $(cat "$folder/.fetched") == "$key" ]]; then
      echo "$folder"
      return 0
    fi
    rm -rf "$folder"
    if (cd "$src" && apt-get "${apt_options[@]}" -q source "$package=$version") >"$src/$package.log" 2>&1; then
      for patch in ${FETCH_PATCHES:-}; do
        patch -d "$folder" -p1 --no-backup-if-mismatch <"$patch" >>"$src/$package.log" 2>&1 ||
          { echo "mingw_assimp: $patch does not apply to $package $version" >&2; exit 1; }
      done
      echo "$key" >"$folder/.fetched"
      echo "$folder"
      return 0
    fi
  done
  echo "mingw_assimp: could not fetch the source of $package ($*):" >&2
  cat "$src/$package.log" >&2
  exit 1
}
# The installed version first, then the others the archive knows, newest first.
versions_of() {
  local package=$1 installed=$2
  echo "$installed"
  apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V | grep -vxF "$installed" || true
}
assimp_src=$(FETCH_PATCHES="$(echo "$own"/*.patch)" fetch assimp "$assimp_version")
draco_src=$(fetch draco "$draco_version")
# zlib's security updates are not always on the mirror: minizip of any 1.2.13 release will do.
mapfile -t zlib_versions < <(versions_of zlib "$zlib_version")
zlib_src=$(fetch zlib "${zlib_versions[@]}")
# Of glibc only the files of its sine, cosine and float arc tangent functions, from its upstream tarball (Debian's
# patches leave them as they are).
glibc_src=$src/glibc-libm
glibc_files=(sysdeps/ieee754/flt-32/{s_sinf.c,s_cosf.c,s_sincosf.c,s_sincosf.h,math_config.h,math_errf.c,e_atan2f.c,s_atanf.c}
  sysdeps/x86/fpu/{s_sincosf_data.c,sincosf_poly.h}
  sysdeps/ieee754/dbl-64/{s_sin.c,s_sincos.c,branred.c,branred.h,sincostab.c,usncs.h,mydefs.h,dla.h})
if [[ ! -f $glibc_src/.fetched || $(cat "$glibc_src/.fetched") != "$glibc_version ${glibc_files[*]}" ]]; then
  rm -rf "$glibc_src" "$src/glibc-download"
  mkdir -p "$glibc_src" "$src/glibc-download"
  (cd "$src/glibc-download" && apt-get "${apt_options[@]}" -q source --download-only "glibc=$glibc_version") \
    >"$src/glibc.log" 2>&1 || { echo "mingw_assimp: could not fetch the source of glibc $glibc_version:" >&2; cat "$src/glibc.log" >&2; exit 1; }
  tarball=$(echo "$src"/glibc-download/glibc_*.orig.tar.*)
  tar -xf "$tarball" -C "$glibc_src" --strip-components=1 --wildcards "${glibc_files[@]/#/*/}"
  rm -rf "$src/glibc-download"
  echo "$glibc_version ${glibc_files[*]}" >"$glibc_src/.fetched"
fi

rm -rf "$prefix"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include/minizip"

# == headers of Debian's -dev packages (stb, utf8cpp), seen through a folder of their own: the
# build machine's /usr/include would shadow MinGW's C library headers.
extra=$dir/include
rm -rf "$extra"
mkdir -p "$extra"
for f in stb utf8.h utf8 utf8cpp; do ln -s "/usr/include/$f" "$extra/$f"; done

# == minizip (zip and unzip over zlib), static, with a pkg-config file for Assimp to find.
minizip=$dir/minizip
rm -rf "$minizip"
mkdir -p "$minizip"
for c in ioapi unzip zip mztools; do
  $triplet-gcc-posix -O2 -msse2 -mfpmath=sse -c "$zlib_src/contrib/minizip/$c.c" -o "$minizip/$c.o" &
done
wait
$triplet-ar rcs "$prefix/lib/libminizip.a" "$minizip"/*.o
cp "$zlib_src"/contrib/minizip/{ioapi,unzip,zip,mztools,crypt}.h "$prefix/include/minizip/"
cat >"$prefix/lib/pkgconfig/minizip.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: minizip
Description: zip and unzip over zlib (Debian's zlib source, contrib/minizip)
Version: $(cat "$zlib_src/.fetched")
Requires: zlib
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}/minizip
EOF
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:/usr/$triplet/lib/pkgconfig
unset PKG_CONFIG_PATH

# Debian builds both without NDEBUG (CMake's build type None), at -O2: the same asserts and the
# same optimisation as the Linux library. SSE arithmetic as in the toolchain file.
flags="-O2 -msse2 -mfpmath=sse"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=None -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$triplet" -Wno-dev)

# == Draco: the decoder and encoder library, static (no tools' transcoder, which Assimp does
# not use).
cmake -S "$draco_src" -B "$dir/draco-build" "${common[@]}" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DDRACO_TESTS=OFF -DDRACO_TRANSCODER_SUPPORTED=OFF >"$dir/draco-configure.log" 2>&1 ||
  { tail -n 40 "$dir/draco-configure.log" >&2; exit 1; }
cmake --build "$dir/draco-build" -j"$jobs" --target install >"$dir/draco-build.log" 2>&1 ||
  { tail -n 40 "$dir/draco-build.log" >&2; exit 1; }

# == Assimp: every importer and exporter as Debian builds them, Draco enabled as Debian does
# (ASSIMP_ENABLE_DRACO with the separately built library), zlib and minizip external.
aflags="$flags -DASSIMP_ENABLE_DRACO=1 -I$extra"
cmake -S "$assimp_src" -B "$dir/assimp-build" "${common[@]}" -DCMAKE_C_FLAGS="$aflags" -DCMAKE_CXX_FLAGS="$aflags" \
  -Ddraco_DIR="$prefix/lib/cmake/draco" \
  -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_DOCS=OFF \
  -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF \
  >"$dir/assimp-configure.log" 2>&1 || { tail -n 40 "$dir/assimp-configure.log" >&2; exit 1; }
cmake --build "$dir/assimp-build" -j"$jobs" --target install >"$dir/assimp-build.log" 2>&1 ||
  { tail -n 40 "$dir/assimp-build.log" >&2; exit 1; }

# == sin, cos, sincos and their float twins of glibc (x86's float polynomial and table; each
# compiled plain and as glibc's FMA variant), atan2f and atanf, put into the Assimp library, whose members find them
# there before MinGW's.
libm=$dir/libm
rm -rf "$libm"
mkdir -p "$libm/src"
cp "$glibc_src"/sysdeps/ieee754/flt-32/* "$glibc_src"/sysdeps/ieee754/dbl-64/* "$libm/src/"
cp "$glibc_src"/sysdeps/x86/fpu/sincosf_poly.h "$libm/src/"
sed 's|<sysdeps/ieee754/flt-32/math_config.h>|"math_config.h"|' "$glibc_src/sysdeps/x86/fpu/s_sincosf_data.c" \
  >"$libm/src/s_sincosf_data.c"
lcc=($triplet-gcc-posix $flags -fno-builtin -I"$own/libm" -I"$libm/src")
# variants SOURCE MACRO[=NAME]...: the plain and the FMA object of a source file, each MACRO
# defined as NAME (else as itself) with the variant's suffix.
variants() {
  local source=$1 variant name defines
  shift
  for variant in sse2 fma; do
    defines=()
    for name in "$@"; do defines+=("-D${name%%=*}=${name#*=}_$variant"); done
    [[ $variant == fma ]] && defines+=(-mfma -mavx2)
    "${lcc[@]}" "${defines[@]}" -c "$libm/src/$source.c" -o "$libm/glibc_${source}_$variant.o"
  done
}
variants s_sinf SINF=__sinf
variants s_cosf COSF=__cosf
variants s_sincosf SINCOSF=__sincosf
variants s_sin __sin __cos
variants s_sincos __sincos
for source in s_sincosf_data math_errf branred sincostab e_atan2f s_atanf; do
  "${lcc[@]}" -c "$libm/src/$source.c" -o "$libm/glibc_$source.o"
done
"${lcc[@]}" -c "$own/libm/trig.c" -o "$libm/glibc_trig.o"
$triplet-ar rs "$prefix/lib/libassimp.a" "$libm"/*.o

echo "$stamp_text" >"$prefix/.stamp"
echo "mingw_assimp: Assimp $assimp_version for $triplet built in $(( $(date +%s) - started )) s: $prefix"
