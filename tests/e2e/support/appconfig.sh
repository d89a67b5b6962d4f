# write_appconfig <file> <width> <height>: the programs' settings for a test run:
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
