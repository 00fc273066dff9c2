# Sourced by the scripts that run Wine: where its programs are, and the
# environment of one of our sandboxed prefixes.
# The two loaders, named here only (UNINST_WINE64 and UNINST_WINE32 stand for
# them in the runner's own checks: see wine-loader and win32-runs).
WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine

# wine_env PREFIX: Wine in PREFIX, with HOME inside it (the profile's folders
# then lead nowhere else), quiet, and not looking for add-ons it cannot download.
wine_env() {
  export WINEPREFIX="$1" HOME="$1/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# wine_server_program: the path of Wine's server (named after the 64-bit Wine
# where both are installed).
wine_server_program() {
  for s in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
    if [ -x "$s" ]; then echo "$s"; return; fi
  done
}

# wine_server ARGS...: Wine's server of the prefix in WINEPREFIX.
wine_server() {
  "$(wine_server_program)" "$@"
}
