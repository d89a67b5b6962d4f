#!/usr/bin/env bash
# The editor's tour: every command of its menus in both languages (the rows of
# frame_tour.sh and its own: Save and the Tools menu with each mouse mode).
# Arguments: program, run folder, sample file, work folder.
frame_rows_save="
Tools>Draw_Lines | Herramientas>Dibujar_Líneas | T
File>Save | Archivo>Guardar | A:saved F:saved
File>Save | Archivo>Guardar | A:cancel P:Error:OK
File>Save | Archivo>Guardar | G:save_read_only P:Error:OK
Tools>Mouse_mode>Camera | Herramientas>Modo_del_ratón>Cámara |
"
frame_rows_tools="
Tools>Mouse_mode>Picking>Triangles | Herramientas>Modo_del_ratón>Selección>Triángulos | S:unchecked T
Tools>Mouse_mode>Picking>Vertices | Herramientas>Modo_del_ratón>Selección>Vértices | S:unchecked T
Tools>Mouse_mode>Picking>Lines | Herramientas>Modo_del_ratón>Selección>Líneas | S:unchecked T
Tools>Draw_Points_(TO_DO) | Herramientas>Dibujar_Puntos_(TO_DO) | S:unchecked T
Tools>Draw_Lines | Herramientas>Dibujar_Líneas | S:unchecked T
Tools>Draw_Surfaces | Herramientas>Dibujar_Superficies | S:unchecked T
Tools>Draw_Triangles | Herramientas>Dibujar_Triángulos | S:unchecked T
Tools>Delete_Points | Herramientas>Borrar_Puntos | S:unchecked T
Tools>Delete_Lines | Herramientas>Borrar_Líneas | S:unchecked T
Tools>Delete_Triangles | Herramientas>Borrar_Triángulos | S:unchecked T
Tools>Change_Lines_Colour | Herramientas>Cambiar_Color_de_Líneas | S:unchecked T
Tools>Change_Triangles_Colour | Herramientas>Cambiar_Color_de_Triángulos | S:unchecked T
Tools>Mouse_mode>Camera | Herramientas>Modo_del_ratón>Cámara | S:unchecked W
Tools>Mouse_mode>Camera | Herramientas>Modo_del_ratón>Cámara | S:checked
"
# The real Save dialog onto a read-only project: its path typed, Save, Yes to replace it;
# the save is refused ("Couldn't save on that file." follows) and the file keeps its bytes.
gesture_save_read_only() {
  wait_for 15 ui_has dialog Save_As || fail_with_log "$log" "no Save dialog (step $steps)"
  wait_for 5 ui_has focus other || fail_with_log "$log" "the Save dialog did not take the keys (step $steps)"
  xdotool type --delay 1 "$read_only"
  xdotool key Return
  # a completion list that the typing opened takes the first Return
  wait_for 2 ui_has button Yes || xdotool key Return
  press Save_As Yes
  wait_for 15 ui_has dialog Error || fail_with_log "$log" "no box after the refused save (step $steps)"
  cmp -s "$sample" "$read_only" || fail "the read-only project changed (step $steps)"
}
main_title="Velmora 2014"
source "$(dirname "$0")/../support/frame_tour.sh"
read_only=$work/readonly.KVX
cp "$sample" "$read_only"
chmod 444 "$read_only"
frame_tour_run
