# The tour of the editor and the viewer (one source tree, one menu family): every
# menu command in English, then in Spanish, with the dialogs, views, tools, the
# wheel and the object menus; the program's own script adds the rows only its
# build has (frame_rows_<place>) and sources this file.
# Arguments of the program's script: program, run folder, sample file, work folder.
source "$(dirname "${BASH_SOURCE[0]}")/preamble.sh"
program=$1
run_dir=$2
sample=$3
work=$4
fresh_run_folder "$work" "$run_dir" FX
end_limit=60
source "$(dirname "${BASH_SOURCE[0]}")/tour.sh"

# The project in a folder with blanks and non-ASCII letters, with its texture.
project_dir="$work/Año pozo"
mkdir -p "$project_dir"
project="$project_dir/Muestra ñ.KVX"
cp "$sample" "$project"
cp "$(dirname "$sample")"/*.bmp "$project_dir/"
saved="$project_dir/Guardado ñ.KVX"

write_appconfig "$work/run/appconfig.xml" 640 480

scripted[project]="path $project"
scripted[saved]="path $saved"
make_unreadable_projects

# The kinds of object in the object menus: English, Spanish, and the Spanish None and All.
object_kinds="
Triangles Triángulos Ninguno Todos
Lines Líneas Ninguna Todas
Surfaces Superficies Ninguna Todas
Blocks Bloques Ninguno Todos
Points Puntos Ninguno Todos
DHoles Sondeos Ninguno Todos
"
# kind_rows <English menu> <Spanish menu> <first> <second>: rows choosing each kind's
# None or All entry (first, then second), each unchecked when chosen.
kind_rows() {
  local en es none all
  while read -r en es none all; do
    [ -n "$en" ] || continue
    local -A spanish=([None]=$none [All]=$all)
    echo "$1>$en>$3 | $2>$es>${spanish[$3]} | S:unchecked"
    echo "$1>$en>$4 | $2>$es>${spanish[$4]} | S:unchecked"
  done <<<"$object_kinds"
}

# Rows in the form of run_rows (tour.sh).
frame_rows_file="
File>New | Archivo>Nuevo | P:Warning:Cancel
File>New | Archivo>Nuevo | P:Warning:OK P:Open:Cancel P:Error:OK -
File>Open | Archivo>Abrir | A:project
File>Open | Archivo>Abrir | A:device P:Error:OK
File>Open | Archivo>Abrir | A:pipe P:Error:OK
File>Open | Archivo>Abrir | P:Open:Cancel P:Error:OK
File>Open | Archivo>Abrir | A:project
File>New | Archivo>Nuevo | A:ok A:project
${frame_rows_save:-}
"
frame_rows_view="
Edit>Reset_Camera | Editar>Reiniciar_Cámara |
$(kind_rows "View>Visible_Objects" "Ver>Objetos_visibles" None All)
View>Visible_Objects>Triangles>Bench_500 | Ver>Objetos_visibles>Triángulos>Bench_500 | S:checked
View>Visible_Objects>Triangles>Bench_500 | Ver>Objetos_visibles>Triángulos>Bench_500 | S:unchecked
View>Visible_Objects>DHole_Names | Ver>Objetos_visibles>Nombres_de_sondeos | S:checked
View>Visible_Objects>DHole_Names | Ver>Objetos_visibles>Nombres_de_sondeos | S:unchecked
${frame_rows_axis:-}
$(kind_rows "View>Transparent_Objects" "Ver>Objects_transparentes" All None)
View>Transparent_Objects>Triangles>Bench_500 | Ver>Objects_transparentes>Triángulos>Bench_500 | S:unchecked
View>Transparent_Objects>Triangles>Bench_500 | Ver>Objects_transparentes>Triángulos>Bench_500 | S:checked
View>Camera_View_To>North | Ver>Cámara_Mirando_Al>Norte | S:unchecked
View>Camera_View_To>South | Ver>Cámara_Mirando_Al>Sur | S:unchecked
View>Camera_View_To>West | Ver>Cámara_Mirando_Al>Oeste | S:unchecked
View>Camera_View_To>East | Ver>Cámara_Mirando_Al>Este | S:unchecked
View>Camera_View_To>Top | Ver>Cámara_Mirando_Al>Arriba | S:unchecked W
View>Camera_View_To>Bottom | Ver>Cámara_Mirando_Al>Abajo | S:unchecked
View>Camera_View_To>3D | Ver>Cámara_Mirando_Al>3D | S:unchecked W
View>Camera_View_To>3D | Ver>Cámara_Mirando_Al>3D | S:checked
View>Projection_type>Orthogonal_ | Ver>Tipo_de_proyección>Ortogonal | S:unchecked W
View>Projection_type>Perspective | Ver>Tipo_de_proyección>En_perspectiva | S:unchecked
View>Projection_type>Perspective | Ver>Tipo_de_proyección>En_perspectiva | S:checked
View>Presentation_mode>Wire | Ver>Modo_de_presentación>Malla | S:unchecked
View>Presentation_mode>Solid | Ver>Modo_de_presentación>Sólida | S:unchecked
View>Presentation_mode>Solid | Ver>Modo_de_presentación>Sólida | S:checked
View>Visible_Faces>Front | Ver>Caras_visibles>Frontal | S:checked
View>Visible_Faces>Back | Ver>Caras_visibles>Trasera | S:checked
View>Visible_Faces>Back | Ver>Caras_visibles>Trasera | S:unchecked
View>Visible_Faces>Front | Ver>Caras_visibles>Frontal | S:checked
View>Visible_Faces>Front | Ver>Caras_visibles>Frontal | S:unchecked
View>Smoothing_(visible_only) | Ver>Suavizado_(sólo_visibles) | S:unchecked
View>Smoothing_(visible_only) | Ver>Suavizado_(sólo_visibles) | S:checked
File>New | Archivo>Nuevo | A:ok A:project
View>Pits_Special_Smoothing_(visible_only) | Ver>Suavizado_especial_de_cortas_(sólo_visibles) | S:unchecked
View>Pits_Special_Smoothing_(visible_only) | Ver>Suavizado_especial_de_cortas_(sólo_visibles) | S:checked
View>Antialiased_Mode | Ver>Modo_Antialiased | S:unchecked
View>Antialiased_Mode | Ver>Modo_Antialiased | S:checked
"
frame_rows_setup="
Configuration>Background_Colour | Configuración>Color_de_fondo | A:teal B:32,80,96
Configuration>Background_Colour | Configuración>Color_de_fondo | P:Select_Color:Cancel
Configuration>Background_Colour | Configuración>Color_de_fondo | A:black B:0,0,0
Help>About... | Ayuda>Acerca_de... |
"

cd "$work/run"

# The whole tour: English, the switch to Spanish, Spanish, the switch back, Escape;
# then a start without a path (the Open dialog at once) that ends with File > Exit.
frame_tour_run() {
  local rows="$frame_rows_file$frame_rows_view${frame_rows_tools:-}$frame_rows_setup"
  tour_start "$work/first.log" "$program" "$project"
  expect_draws
  run_rows 1 "$rows"
  run_row 1 "Configuration>Language>Spanish | |"
  wait_for 10 ui_has bar Archivo || fail "the menu bar did not become Spanish"
  expect_item checked Configuración Idioma Español
  run_rows 2 "$rows"
  run_row 2 "| Configuración>Idioma>Inglés |"
  wait_for 10 ui_has bar File || fail "the menu bar did not become English again"
  expect_item checked Configuration Language English
  finish_with_escape_after_menus
  grep -q '<AppLanguage value="EN" />' appconfig.xml || fail "appconfig.xml lost the language: $(cat appconfig.xml)"
  grep -q '<ProjectionType value="Perspective" />' appconfig.xml || fail "appconfig.xml lost the projection"
  grep -q '<BackGroundColour value="0" />' appconfig.xml || fail "appconfig.xml lost the background colour"
  grep -q '<WindowWidth value="640" />' appconfig.xml && grep -q '<WindowHeight value="480" />' appconfig.xml ||
    fail "appconfig.xml lost the window size: $(cat appconfig.xml)"

  touch -d '2000-01-01' appconfig.xml
  : >"$answers"
  answer "path $project"
  steps=$((steps + 1))
  tour_start "$work/second.log" "$program"
  wait_for 20 answers_taken || fail_with_log "$log" "no Open dialog at start"
  settle
  run_row 1 "File>Exit | | X"
  finish "File > Exit"
  [ "$(stat -c %Y appconfig.xml)" -gt "$(date -d '2001-01-01' +%s)" ] || fail "appconfig.xml was not written back"
  grep -q '<AppLanguage value="EN" />' appconfig.xml || fail "appconfig.xml lost the language"
  echo "PASS ($steps steps)"
}
