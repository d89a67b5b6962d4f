#!/usr/bin/env bash
# Pentaro's tour: every command of its menus built in code, first in English,
# then (its captions follow the language only at the next start) in Spanish,
# with the dialogs, the drag modes and the wheel; config.cfg keeps the language
# between the two starts. Then two starts on projects that are no regular file.
# Arguments: program, run folder, sample file, work folder.
source "$(dirname "$0")/../support/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
fresh_run_folder "$work" "$run_dir" Pentaro.fx Pentaro107.xpm
end_limit=60
main_title=Pentaro
# its title shows no figures
title_frames=0
source "$(dirname "$0")/../support/tour.sh"

project_dir="$work/Año pozo"
mkdir -p "$project_dir"
project="$project_dir/Muestra ñ.KVX"
cp "$sample" "$project"
picture=$(ls "$(dirname "$sample")"/*.bmp | head -n1)
scripted[project]="path $project"
scripted[picture]="path $picture"
make_unreadable_projects

# English, a window that fits the screen, a black background.
write_config_cfg "$work/run/config.cfg" 640 480

# The drag modes and the wheel with and without keys; each drag and each turn of
# the wheel is undone by its reverse, so that the view ends where it began.
gesture_pentaro() {
  expect_view_moves drag 40 50 60 40
  drag 60 40 40 50
  expect_view_moves drag 60 50 40 55 3
  drag 40 55 60 50 3
  xdotool keydown ctrl
  drag 50 40 55 60
  drag 55 60 50 40
  drag 50 50 40 50 3; drag 40 50 50 50 3
  # moves that keep x stop the light's turning, however many moves came through
  drag 50 40 50 60 3
  expect_view_moves wheel 2 up
  wheel 2 down
  xdotool keyup ctrl
  xdotool keydown shift
  expect_view_moves drag 50 40 50 60 3
  drag 50 60 50 40 3
  wheel 2 down; wheel 2 up
  xdotool keyup shift
  expect_view_moves wheel 3 up
  wheel 3 down
}

rows="
File>New | Archivo>Nuevo | P:Open:Cancel -
File>Open_(Add) | Archivo>Abrir_(Añadir) | A:project
File>Open_(Add) | Archivo>Abrir_(Añadir) | A:device P:Error:OK
File>Open_(Add) | Archivo>Abrir_(Añadir) | A:pipe P:Error:OK
File>Open_(Add) | Archivo>Abrir_(Añadir) | P:Open:Cancel
File>Open_(Add) | Archivo>Abrir_(Añadir) | A:picture P:Error:OK
File>New | Archivo>Nuevo | A:project
File>Smooth_T3_wend_open | Archivo>Suavizar_T3_al_abrir | S:unchecked
File>Open_(Add) | Archivo>Abrir_(Añadir) | A:project
File>Smooth_T3_wend_open | Archivo>Suavizar_T3_al_abrir | S:checked
File>New | Archivo>Nuevo | A:project
Objects>T3>\"Bench_500\" | Objetos>T3>\"Bench_500\" | S:checked G:pentaro
Objects>T3>\"Bench_500\" | Objetos>T3>\"Bench_500\" | S:unchecked
Objects>Blocks>Bloques | Objetos>Bloques>Bloques | S:checked
Objects>Blocks>Bloques | Objetos>Bloques>Bloques | S:unchecked
Objects>Surfaces>\"Contour_505\" | Objetos>Superficies>\"Contour_505\" | S:checked
Objects>Surfaces>\"Contour_505\" | Objetos>Superficies>\"Contour_505\" | S:unchecked
Objects>Lines>\"Crest_500\" | Objetos>Líneas>\"Crest_500\" | S:checked
Objects>Lines>\"Crest_500\" | Objetos>Líneas>\"Crest_500\" | S:unchecked
Objects>Points>\"Survey_stations\" | Objetos>Puntos>\"Survey_stations\" | S:checked
Objects>Points>\"Survey_stations\" | Objetos>Puntos>\"Survey_stations\" | S:unchecked
Objects>D.Holes>\"DH-001\" | Objetos>Sondeos>\"DH-001\" | S:checked
Objects>D.Holes>\"DH-001\" | Objetos>Sondeos>\"DH-001\" | S:unchecked
View>Smooth_T3_actives | Ver>Suavizar_T3_activos |
View>Transparent>\"Bench_500\" | Ver>Transparente>\"Bench_500\" | S:unchecked G:pentaro
View>Transparent>\"Bench_500\" | Ver>Transparente>\"Bench_500\" | S:checked
View>Sólid_face | Ver>Cara_Sólida | S:checked
View>Sólid_face | Ver>Cara_Sólida | S:unchecked
View>Mode_auto-turn | Ver>Modo_autogiro | S:unchecked G:pentaro
View>Mode_auto-turn | Ver>Modo_autogiro | S:checked
View>Front_face | Ver>Cara_Delantera | S:checked
View>Front_face | Ver>Cara_Delantera | S:unchecked
View>Back_face | Ver>Cara_Trasera | S:checked
View>Back_face | Ver>Cara_Trasera | S:unchecked
Setup>Back_color | Configuración>Color_del_Fondo | A:teal B:32,80,96
Setup>Back_color | Configuración>Color_del_Fondo | P:Select_Color:Cancel
Setup>Back_color | Configuración>Color_del_Fondo | A:black B:0,0,0
Setup>Antialiased | Configuración>Antialiased | S:unchecked
Setup>Antialiased | Configuración>Antialiased | S:checked
?>Help | ?>Ayuda | P:Help/Ayuda:OK
?>About... | ?>Acerca_de... | P:About/Acerca_de:OK
"

cd "$work/run"
tour_start "$work/first.log" "$program" "$project"
expect_draws
run_rows 1 "$rows"
# The language changes at the next start; the box says so.
run_row 1 "Setup>Language>Spanish | | P:Aviso:OK"
expect_item checked Setup Language Spanish
finish_with_escape_after_menus
grep -q '^idioma : 1' config.cfg || fail "config.cfg did not keep Spanish: $(cat config.cfg)"

tour_start "$work/second.log" "$program" "$project"
wait_for 10 ui_has bar Archivo || fail "the menus are not Spanish after the restart"
expect_draws
run_rows 2 "$rows"
run_row 2 "| Configuración>Idioma>Ingles | P:Notice:OK"
expect_item checked Configuración Idioma Ingles
run_row 2 "| Archivo>Salir | X"
finish "File > End"
grep -q '^# e2e' config.cfg || fail "config.cfg lost its comment line"
grep -q '^idioma : 2' config.cfg || fail "config.cfg did not keep English: $(cat config.cfg)"
grep -q '^width : 640' config.cfg && grep -q '^height : 480' config.cfg || fail "config.cfg lost the window size: $(cat config.cfg)"

# A device or a pipe as the project of the start: the read error's box, then the end.
for bad in "$work/x.KVX" "$work/fifo.KVX"; do
  steps=$((steps + 1))
  echo "step $steps: start on $bad"
  tour_launch "$work/unreadable.log" "$program" "$bad"
  wait_for 30 ui_has dialog Error || { expect_alive; fail_with_log "$log" "no read error at the start on $bad"; }
  wait_for 5 ui_has focus other || true
  click_ui button OK
  finish "OK on the read error at the start"
done
echo "PASS ($steps steps)"
