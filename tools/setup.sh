# Shared by ./run and ./test: installs the Debian packages the build needs
# (only those missing) and builds into build/.
set -euo pipefail

PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libsqlite3-dev sqlite3 libgsf-1-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
          python3-xlrd python3-jsonschema libreoffice-calc-nogui libxml2-utils qt6-translations-l10n libproj-dev libgeos-dev
          libpq-dev postgresql-15 postgresql-common)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
  fi
}

# build DIR [cmake options...]
build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
