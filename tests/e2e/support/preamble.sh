# Sourced first by the programs' e2e scripts: strict mode, a fresh work folder
# with a run folder of copies, and the settings files of a test run.
set -euo pipefail

# fresh_run_folder <work> <run folder> <entries...>: <work>/run, new, holding
# copies of those entries of the run folder.
fresh_run_folder() {
  local work=$1 run_dir=$2
  shift 2
  rm -rf "$work"
  mkdir -p "$work/run"
  local entry
  for entry in "$@"; do cp -r "$run_dir/$entry" "$work/run/"; done
}

# write_appconfig <file> <width> <height>: the editor's and the viewer's settings:
# English menus, the window at (50, 50) of that size, perspective, black background.
write_appconfig() {
  cat >"$1" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<AppConfig>
    <AppLanguage value="EN" />
    <WindowWidth value="$2" />
    <WindowHeight value="$3" />
    <WindowPosX value="50" />
    <WindowPosY value="50" />
    <ProjectionType value="Perspective" />
    <BackGroundColour value="0" />
</AppConfig>
XML
}

# write_config_cfg <file> <width> <height>: Pentaro's settings (CR LF lines, a
# comment first): English, the window at (50, 50) of that size, black background.
write_config_cfg() {
  printf '# e2e\r\ncolor_r : 0\r\ncolor_g : 0\r\ncolor_b : 0\r\nwidth : %s\r\nheight : %s\r\nposx : 50\r\nposy : 50\r\nidioma : 2\r\n' \
    "$2" "$3" >"$1"
}
