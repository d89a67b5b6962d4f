// The two menu bars: texts, command numbers, nesting, order and initial checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Others/MenuResources.h"

namespace {

// Encodes each wchar_t in one to three UTF-8 bytes so menu texts compare with the test's narrow
// literals; e.g. 'á' (0xE1) falls in the two-byte case and gives 0xC3 0xA1.
std::string Utf8(const std::wstring& text) {
  std::string out;
  for (const wchar_t wc : text) {
    const auto c = static_cast<std::uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// One line per item: the path of texts, "|", the command, and "|*" when checked.
void Flatten(const win::Menu& menu, const std::string& prefix, std::vector<std::string>& lines) {
  for (int i = 0; i < menu.ItemCount(); ++i) {
    const win::Menu::Item& item = *menu.ItemAt(i);
    // A popup adds its text and "/" to the prefix and recurses, so nesting appears as a path; a
    // separator gives "--". A grayed command gets "|gray" after any check mark, and since no
    // expected line has it, a grayed item fails the comparison.
    switch (item.kind) {
      case win::MenuItemKind::Separator: lines.push_back(prefix + "--"); break;
      case win::MenuItemKind::Popup: Flatten(*item.popup, prefix + Utf8(item.text) + "/", lines); break;
      case win::MenuItemKind::Command:
        lines.push_back(prefix + Utf8(item.text) + "|" + std::to_string(item.command) + (item.checked ? "|*" : "") +
                        (item.grayed ? "|gray" : ""));
        break;
    }
  }
}

struct Kind {
  const char* name;
  const char* all;
  const char* none;
};

// The six kind popups under a parent: All checked in the visible menu, None in the transparent one.
void KindLines(std::vector<std::string>& lines, const std::string& parent, const std::vector<Kind>& kinds,
               int first, bool allChecked) {
  // Kind k gets All = first + 2k and None = first + 2k + 1, so with 50000 the Points popup (k = 4)
  // holds 50008 and 50009; exactly one item of each pair is checked.
  for (int k = 0; k < 6; ++k) {
    const std::string popup = parent + "/" + kinds[static_cast<std::size_t>(k)].name + "/";
    lines.push_back(popup + kinds[static_cast<std::size_t>(k)].all + "|" + std::to_string(first + 2 * k) +
                    (allChecked ? "|*" : ""));
    lines.push_back(popup + kinds[static_cast<std::size_t>(k)].none + "|" + std::to_string(first + 2 * k + 1) +
                    (allChecked ? "" : "|*"));
  }
}

// Order counts, since the vectors are compared whole: DHole Names comes after the visible kinds
// and before the transparent list.
std::vector<std::string> ExpectedEnglish() {
  const std::vector<Kind> kinds{{"Triangles", "All", "None"}, {"Lines", "All", "None"},
                                {"Surfaces", "All", "None"},  {"Blocks", "All", "None"},
                                {"Points", "All", "None"},    {"DHoles", "All", "None"}};
  std::vector<std::string> lines{"File/New|40008", "File/Open|40009", "File/Save|40248", "File/--",
                                 "File/Exit|40014", "Edit/Reset Camera|40161"};
  // Visible kinds take 50000 to 50011 with All checked; the transparent ones below take 60000 to
  // 60011 with None checked.
  KindLines(lines, "View/Visible Objects", kinds, 50000, true);
  lines.push_back("View/Visible Objects/DHole Names|40221|*");
  KindLines(lines, "View/Transparent Objects", kinds, 60000, false);
  const std::vector<std::string> rest{
      "View/Camera View To/3D|40049|*",
      "View/Camera View To/North|40094",
      "View/Camera View To/South|40095",
      "View/Camera View To/West|40096",
      "View/Camera View To/East|40091",
      "View/Camera View To/Top|40092",
      "View/Camera View To/Bottom|40093",
      "View/Projection type/Perspective|40042|*",
      "View/Projection type/Orthogonal |40041",
      "View/Presentation mode/Solid|40017|*",
      "View/Presentation mode/Wire|40018",
      "View/Visible Faces/Front|40224|*",
      "View/Visible Faces/Back|40225|*",
      "View/Smoothing (visible only)|40232",
      "View/Pits Special Smoothing (visible only)|40235",
      "View/Antialiased Mode|40229",
      "Tools/Mouse mode/Camera|40067|*",
      "Tools/Mouse mode/Picking/Triangles|40058",
      "Tools/Mouse mode/Picking/Vertices|40059",
      "Tools/Mouse mode/Picking/Lines|40062",
      "Tools/Draw Points (TO DO)|40250",
      "Tools/Draw Lines|40078",
      "Tools/Draw Surfaces|40217",
      "Tools/Draw Triangles|40081",
      "Tools/Delete Points|40215",
      "Tools/Delete Lines|40100",
      "Tools/Delete Triangles|40083",
      "Tools/Change Lines Colour|40244",
      "Tools/Change Triangles Colour|40245",
      "Configuration/Language/Spanish|40011",
      "Configuration/Language/English|40012|*",
      "Configuration/Background Colour|40219",
      "Help/About...|40013",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// The same commands, nesting and checks as in English, except that Spanish rather than English is
// checked; texts are compared exactly as written here.
std::vector<std::string> ExpectedSpanish() {
  const std::vector<Kind> kinds{{"Triángulos", "Todos", "Ninguno"}, {"Líneas", "Todas", "Ninguna"},
                                {"Superficies", "Todas", "Ninguna"}, {"Bloques", "Todos", "Ninguno"},
                                {"Puntos", "Todos", "Ninguno"},      {"Sondeos", "Todos", "Ninguno"}};
  std::vector<std::string> lines{"Archivo/Nuevo|40008", "Archivo/Abrir|40009", "Archivo/Guardar|40248",
                                 "Archivo/--", "Archivo/Salir|40014", "Editar/Reiniciar Cámara|40161"};
  KindLines(lines, "Ver/Objetos visibles", kinds, 50000, true);
  lines.push_back("Ver/Objetos visibles/Nombres de sondeos|40221|*");
  KindLines(lines, "Ver/Objects transparentes", kinds, 60000, false);
  const std::vector<std::string> rest{
      "Ver/Cámara Mirando Al/3D|40049|*",
      "Ver/Cámara Mirando Al/Norte|40094",
      "Ver/Cámara Mirando Al/Sur|40095",
      "Ver/Cámara Mirando Al/Oeste|40096",
      "Ver/Cámara Mirando Al/Este|40091",
      "Ver/Cámara Mirando Al/Arriba|40092",
      "Ver/Cámara Mirando Al/Abajo|40093",
      "Ver/Tipo de proyección/En perspectiva|40042|*",
      "Ver/Tipo de proyección/Ortogonal|40041",
      "Ver/Modo de presentación/Sólida|40017|*",
      "Ver/Modo de presentación/Malla|40018",
      "Ver/Caras visibles/Frontal|40224|*",
      "Ver/Caras visibles/Trasera|40225|*",
      "Ver/Suavizado (sólo visibles)|40232",
      "Ver/Suavizado especial de cortas (sólo visibles)|40235",
      "Ver/Modo Antialiased|40229",
      "Herramientas/Modo del ratón/Cámara|40067|*",
      "Herramientas/Modo del ratón/Selección/Triángulos|40058",
      "Herramientas/Modo del ratón/Selección/Vértices|40059",
      "Herramientas/Modo del ratón/Selección/Líneas|40062",
      "Herramientas/Dibujar Puntos (TO DO)|40250",
      "Herramientas/Dibujar Líneas|40078",
      "Herramientas/Dibujar Superficies|40217",
      "Herramientas/Dibujar Triángulos|40081",
      "Herramientas/Borrar Puntos|40215",
      "Herramientas/Borrar Líneas|40100",
      "Herramientas/Borrar Triángulos|40083",
      "Herramientas/Cambiar Color de Líneas|40244",
      "Herramientas/Cambiar Color de Triángulos|40245",
      "Configuración/Idioma/Español|40011|*",
      "Configuración/Idioma/Inglés|40012",
      "Configuración/Color de fondo|40219",
      "Ayuda/Acerca de...|40013",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

TEST(MenuResources, HoldTheTextsCommandsNestingOrderAndChecksOfBothLanguages) {
  struct Case {
    int id;
    std::vector<std::string> expected;
  };
  // Each case loads one menu bar and compares its flattened lines; SCOPED_TRACE names the id of a
  // failing case.
  for (const Case& c : {Case{MenuResourceEnglish, ExpectedEnglish()}, Case{MenuResourceSpanish, ExpectedSpanish()}}) {
    SCOPED_TRACE(c.id);
    const std::unique_ptr<win::Menu> menu = LoadMenuResource(c.id);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> lines;
    Flatten(*menu, "", lines);
    EXPECT_EQ(lines, c.expected);
  }
}

// Bar item 2, then list 0 (visible) or 1 (transparent), then kind k must hold exactly two
// commands, 50000 + 10000·list + 2k and the next; e.g. list 1, k 5 gives 60010 and 60011.
TEST(MenuResources, KindPopupsSitWhereTheObjectMenusLookForThem) {
  for (const int id : {MenuResourceSpanish, MenuResourceEnglish}) {
    const std::unique_ptr<win::Menu> menu = LoadMenuResource(id);
    ASSERT_NE(menu, nullptr);
    for (int list = 0; list < 2; ++list) {
      for (int k = 0; k < 6; ++k) {
        const win::Menu* kind = menu->SubMenu(2)->SubMenu(list)->SubMenu(k);
        ASSERT_NE(kind, nullptr) << id << " " << list << " " << k;
        ASSERT_EQ(kind->ItemCount(), 2);
        EXPECT_EQ(kind->ItemAt(0)->command, static_cast<std::uint32_t>(50000 + 10000 * list + 2 * k));
        EXPECT_EQ(kind->ItemAt(1)->command, static_cast<std::uint32_t>(50001 + 10000 * list + 2 * k));
      }
    }
  }
}

// Numbers other than the two menu ids load nothing, and a lookup of 0 finds nothing.
TEST(MenuResources, OnlyTheTwoNumbersExist) {
  EXPECT_EQ(LoadMenuResource(100), nullptr);
  EXPECT_EQ(LoadMenuResource(103), nullptr);
  EXPECT_EQ(FindMenuResource(0), nullptr);
}

}  // namespace
