/*
 * Builds the main window's menu bars in memory from two tables of texts, one per language, that
 * share one layout. BuildMenu pairs each text with its command number and its first check mark.
 * FindMenuResource builds both bars once and hands out the same objects after that.
 * LoadMenuResource turns one of them into a live menu owned by the caller. Save, the Tools popup
 * and the Axis item are chosen at compile time by VIEWER_ONLY_BUILD.
 */
#include "Others/MenuResources.h"

#include <string>
#include <utility>
#include <vector>

#include "Others/MenuCommands.h"

namespace {

using win::MenuCommand;
using win::MenuPopup;
using win::MenuResource;
using win::MenuResourceItem;
using win::MenuSeparator;

// The texts of one language.
struct MenuTexts {
  // kEnglish and kSpanish fill these fields by position, so the field order must match the order
  // of their texts.
  const wchar_t* file;
  const wchar_t* newText;
  const wchar_t* open;
  const wchar_t* save;
  const wchar_t* exit;
  const wchar_t* edit;
  const wchar_t* resetCamera;
  const wchar_t* view;
  const wchar_t* visibleObjects;
  const wchar_t* transparentObjects;
  // Per kind popup: its name, "All" and "None".
  const wchar_t* kinds[6][3];
  const wchar_t* collarNames;
  const wchar_t* cameraView;
  // BuildMenu pairs views[3] with ViewWest and views[4] with ViewEast, so this order must stay as
  // it is.
  const wchar_t* views[7];  // 3D, North, South, West, East, Top, Bottom
  const wchar_t* projection;
  const wchar_t* perspective;
  const wchar_t* orthogonal;
  const wchar_t* presentation;
  const wchar_t* solid;
  const wchar_t* wire;
  const wchar_t* faces;
  const wchar_t* front;
  const wchar_t* back;
  const wchar_t* smoothing;
  const wchar_t* pitsSmoothing;
  const wchar_t* antialiased;
  const wchar_t* tools;
  const wchar_t* mouseMode;
  const wchar_t* camera;
  const wchar_t* picking;
  const wchar_t* pickTriangles;
  const wchar_t* pickVertices;
  const wchar_t* pickLines;
  // Taken by index 0 to 8 as DrawPoints, DrawLines, DrawSurfaces, DrawTriangles, DeletePoints,
  // DeleteLines, DeleteTriangles, ChangeLinesColour, ChangeTrianglesColour.
  const wchar_t* toolItems[9];  // draw points ... change triangles colour
  const wchar_t* configuration;
  const wchar_t* language;
  const wchar_t* spanish;
  const wchar_t* english;
  const wchar_t* backgroundColour;
  const wchar_t* help;
  const wchar_t* about;
};

// Row k of kinds becomes popup k. Triangles takes 50000/50001 and DHoles 50010/50011, and the same
// rows give 60000 to 60011 under Transparent Objects.
const MenuTexts kEnglish{
    L"File", L"New", L"Open", L"Save", L"Exit",
    L"Edit", L"Reset Camera",
    L"View", L"Visible Objects", L"Transparent Objects",
    {{L"Triangles", L"All", L"None"},
     {L"Lines", L"All", L"None"},
     {L"Surfaces", L"All", L"None"},
     {L"Blocks", L"All", L"None"},
     {L"Points", L"All", L"None"},
     {L"DHoles", L"All", L"None"}},
    L"DHole Names",
    L"Camera View To", {L"3D", L"North", L"South", L"West", L"East", L"Top", L"Bottom"},
    L"Projection type", L"Perspective", L"Orthogonal ",
    L"Presentation mode", L"Solid", L"Wire",
    L"Visible Faces", L"Front", L"Back",
    L"Smoothing (visible only)", L"Pits Special Smoothing (visible only)", L"Antialiased Mode",
    L"Tools", L"Mouse mode", L"Camera", L"Picking", L"Triangles", L"Vertices", L"Lines",
    {L"Draw Points (TO DO)", L"Draw Lines", L"Draw Surfaces", L"Draw Triangles", L"Delete Points",
     L"Delete Lines", L"Delete Triangles", L"Change Lines Colour", L"Change Triangles Colour"},
    L"Configuration", L"Language", L"Spanish", L"English", L"Background Colour",
    L"Help", L"About...",
};

const MenuTexts kSpanish{
    L"Archivo", L"Nuevo", L"Abrir", L"Guardar", L"Salir",
    L"Editar", L"Reiniciar C\u00e1mara",
    L"Ver", L"Objetos visibles", L"Objects transparentes",
    {{L"Tri\u00e1ngulos", L"Todos", L"Ninguno"},
     {L"L\u00edneas", L"Todas", L"Ninguna"},
     {L"Superficies", L"Todas", L"Ninguna"},
     {L"Bloques", L"Todos", L"Ninguno"},
     {L"Puntos", L"Todos", L"Ninguno"},
     {L"Sondeos", L"Todos", L"Ninguno"}},
    L"Nombres de sondeos",
    L"C\u00e1mara Mirando Al", {L"3D", L"Norte", L"Sur", L"Oeste", L"Este", L"Arriba", L"Abajo"},
    L"Tipo de proyecci\u00f3n", L"En perspectiva", L"Ortogonal",
    L"Modo de presentaci\u00f3n", L"S\u00f3lida", L"Malla",
    L"Caras visibles", L"Frontal", L"Trasera",
    L"Suavizado (s\u00f3lo visibles)", L"Suavizado especial de cortas (s\u00f3lo visibles)", L"Modo Antialiased",
    L"Herramientas", L"Modo del rat\u00f3n", L"C\u00e1mara", L"Selecci\u00f3n", L"Tri\u00e1ngulos",
    L"V\u00e9rtices", L"L\u00edneas",
    {L"Dibujar Puntos (TO DO)", L"Dibujar L\u00edneas", L"Dibujar Superficies", L"Dibujar Tri\u00e1ngulos",
     L"Borrar Puntos", L"Borrar L\u00edneas", L"Borrar Tri\u00e1ngulos", L"Cambiar Color de L\u00edneas",
     L"Cambiar Color de Tri\u00e1ngulos"},
    L"Configuraci\u00f3n", L"Idioma", L"Espa\u00f1ol", L"Ingl\u00e9s", L"Color de fondo",
    L"Ayuda", L"Acerca de...",
};

// The six kind popups of Visible Objects (first = 50000) or Transparent Objects (60000):
// All = first + 2k and None = All + 1; allChecked tells which of the two starts checked.
std::vector<MenuResourceItem> KindPopups(const MenuTexts& texts, std::uint32_t first, bool allChecked) {
  std::vector<MenuResourceItem> popups;
  for (std::uint32_t k = 0; k < 6; ++k) {
    // With first = 60000 and k = 2 this gives 60004 for All and 60005 for None. The handler pairs
    // them again by parity.
    const std::uint32_t all = first + 2 * k;
    // Exactly one item of each pair starts checked.
    popups.push_back(MenuPopup(texts.kinds[k][0], {MenuCommand(texts.kinds[k][1], all, allChecked),
                                                   MenuCommand(texts.kinds[k][2], all + 1, !allChecked)}));
  }
  return popups;
}

// spanish picks the checked language item and the Axis text; every other text comes from t.
MenuResource BuildMenu(const MenuTexts& t, bool spanish) {
  // Collar names (and Axis in the viewer build) follow the six kind popups inside Visible Objects
  // and start checked.
  std::vector<MenuResourceItem> visible = KindPopups(t, cmd::VisibleAllFirst, true);
  visible.push_back(MenuCommand(t.collarNames, cmd::CollarNames, true));
#ifdef VIEWER_ONLY_BUILD
  // Axis has no field in MenuTexts, so its text is chosen here.
  visible.push_back(MenuCommand(spanish ? L"Ejes" : L"Axis", cmd::Axis, true));
#endif

  // These check marks are only the bar's first state. After a language switch, RestoreMenuChecks
  // sets the view, projection, presentation, face, antialiasing, collar-name and tool checks again
  // from the current state.
  return {
#ifdef VIEWER_ONLY_BUILD
      MenuPopup(t.file, {MenuCommand(t.newText, cmd::New), MenuCommand(t.open, cmd::Open), MenuSeparator(),
                         MenuCommand(t.exit, cmd::Exit)}),
#else
      MenuPopup(t.file, {MenuCommand(t.newText, cmd::New), MenuCommand(t.open, cmd::Open),
                         MenuCommand(t.save, cmd::Save), MenuSeparator(), MenuCommand(t.exit, cmd::Exit)}),
#endif
      MenuPopup(t.edit, {MenuCommand(t.resetCamera, cmd::ResetCamera)}),
      MenuPopup(t.view,
                {MenuPopup(t.visibleObjects, std::move(visible)),
                 MenuPopup(t.transparentObjects, KindPopups(t, cmd::TransparentAllFirst, false)),
                 MenuPopup(t.cameraView,
                           {MenuCommand(t.views[0], cmd::View3D, true), MenuCommand(t.views[1], cmd::ViewNorth),
                            MenuCommand(t.views[2], cmd::ViewSouth), MenuCommand(t.views[3], cmd::ViewWest),
                            MenuCommand(t.views[4], cmd::ViewEast), MenuCommand(t.views[5], cmd::ViewTop),
                            MenuCommand(t.views[6], cmd::ViewBottom)}),
                 MenuPopup(t.projection, {MenuCommand(t.perspective, cmd::Perspective, true),
                                          MenuCommand(t.orthogonal, cmd::Orthogonal)}),
                 MenuPopup(t.presentation, {MenuCommand(t.solid, cmd::Solid, true), MenuCommand(t.wire, cmd::Wire)}),
                 MenuPopup(t.faces, {MenuCommand(t.front, cmd::FrontFaces, true),
                                     MenuCommand(t.back, cmd::BackFaces, true)}),
                 MenuCommand(t.smoothing, cmd::Smoothing), MenuCommand(t.pitsSmoothing, cmd::PitsSmoothing),
                 MenuCommand(t.antialiased, cmd::Antialiased)}),
#ifndef VIEWER_ONLY_BUILD
      MenuPopup(t.tools,
                {MenuPopup(t.mouseMode,
                           {MenuCommand(t.camera, cmd::MouseCamera, true),
                            MenuPopup(t.picking, {MenuCommand(t.pickTriangles, cmd::PickTriangles),
                                                  MenuCommand(t.pickVertices, cmd::PickVertices),
                                                  MenuCommand(t.pickLines, cmd::PickLines)})}),
                 MenuCommand(t.toolItems[0], cmd::DrawPoints), MenuCommand(t.toolItems[1], cmd::DrawLines),
                 MenuCommand(t.toolItems[2], cmd::DrawSurfaces), MenuCommand(t.toolItems[3], cmd::DrawTriangles),
                 MenuCommand(t.toolItems[4], cmd::DeletePoints), MenuCommand(t.toolItems[5], cmd::DeleteLines),
                 MenuCommand(t.toolItems[6], cmd::DeleteTriangles),
                 MenuCommand(t.toolItems[7], cmd::ChangeLinesColour),
                 MenuCommand(t.toolItems[8], cmd::ChangeTrianglesColour)}),
#endif
      MenuPopup(t.configuration,
                {MenuPopup(t.language, {MenuCommand(t.spanish, cmd::Spanish, spanish),
                                        MenuCommand(t.english, cmd::English, !spanish)}),
                 MenuCommand(t.backgroundColour, cmd::BackgroundColour)}),
      MenuPopup(t.help, {MenuCommand(t.about, cmd::About)}),
  };
}

}  // namespace

const win::MenuResource* FindMenuResource(int resourceId) {
  // Both bars are built on the first call, whichever id is asked for. They live until the program
  // ends, so the returned pointers stay valid.
  static const MenuResource spanish = BuildMenu(kSpanish, true);
  static const MenuResource english = BuildMenu(kEnglish, false);
  if (resourceId == MenuResourceSpanish) return &spanish;
  if (resourceId == MenuResourceEnglish) return &english;
  // Any other id gives null, which LoadMenuResource passes on.
  return nullptr;
}

std::unique_ptr<win::Menu> LoadMenuResource(int resourceId) {
  const MenuResource* resource = FindMenuResource(resourceId);
  // Each call makes a new menu from the shared description; SwitchLanguage installs it in place of
  // the old bar.
  return resource != nullptr ? win::LoadMenu(*resource) : nullptr;
}
