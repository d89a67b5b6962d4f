/*
 * Fills the state's menu captions from a fixed table of Spanish and English pairs, one entry per
 * caption slot, in slot order.
 */
#include "legacy/MenuTexts.h"

namespace pentaro {
namespace {

struct CaptionPair {
  const wchar_t* spanish;
  const wchar_t* english;
};

// Sized by MenuCaptionCount, so the entries must keep the order of the caption slots; any entry
// left out would be a pair of null pointers.
constexpr CaptionPair Captions[MenuCaptionCount] = {
    {L"Nuevo", L"New"},
    {L"Abrir (Añadir)", L"Open (Add)"},
    {L"Suavizar T3 al abrir", L"Smooth T3 wend open"},
    {L"Salir", L"End"},
    {L"Archivo", L"File"},
    {L"T3", L"T3"},
    {L"Bloques", L"Blocks"},
    {L"Superficies", L"Surfaces"},
    {L"Líneas", L"Lines"},
    {L"Puntos", L"Points"},
    {L"Sondeos", L"D.Holes"},
    {L"Objetos", L"Objects"},
    {L"Suavizar T3 activos", L"Smooth T3 actives"},
    {L"Transparente", L"Transparent"},
    {L"Cara Sólida", L"Sólid face"},
    {L"Modo autogiro", L"Mode auto-turn"},
    {L"Cara Delantera", L"Front face"},
    {L"Cara Trasera", L"Back face"},
    {L"Ver", L"View"},
    {L"Color del Fondo", L"Back color"},
    {L"Antialiased", L"Antialiased"},
    {L"Configuración", L"Setup"},
    {L"Ayuda", L"Help"},
    {L"Acerca de...", L"About..."},
    {L"?", L"?"},
    {L"Idioma", L"Language"},
    {L"Español", L"Spanish"},
    {L"Ingles", L"English"},
};

}  // namespace

void SetMenuTexts(ViewerState& state) {
  for (std::size_t i = 0; i < MenuCaptionCount; ++i) {
    // Language 1 picks Spanish; 0, 2 or any other value picks English.
    state.menuCaptions[i] = state.language == 1 ? Captions[i].spanish : Captions[i].english;
  }
}

}  // namespace pentaro
