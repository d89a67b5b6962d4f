// The menu bar built in code, the commands, the About box, New and Escape.
#include <QApplication>
#include <QPalette>
#include <QProgressBar>
#include <QWidget>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "PentaroFixture.h"
#include "legacy/AboutBox.h"
#include "legacy/MenuTexts.h"
#include "legacy/ProjectReader.h"
#include "legacy/ViewerWindow.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"
#include "tests/support/files/HangGuard.h"
#include "tests/support/memory/AllocationFailures.h"
#include "tests/support/win/QtMenuMirror.h"

namespace pentaro::testing {
namespace {

using win::DialogAnswer;
using win::DialogKind;

// Returns the item captions in menu order; a separator gives an empty caption, which is why the
// expected lists contain L"".
std::vector<std::wstring> Texts(const win::Menu& menu) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < menu.ItemCount(); ++i) texts.push_back(menu.ItemAt(i)->text);
  return texts;
}

// The lines joined by line breaks, none after the last.
std::wstring JoinedLines(std::initializer_list<std::wstring> lines) {
  std::wstring text;
  bool first = true;
  for (const std::wstring& line : lines) {
    // A break goes before every line except the first, so {"a","b"} gives "a\nb" and an empty list
    // gives an empty string.
    if (!first) text += L'\n';
    text += line;
    first = false;
  }
  return text;
}

using Captions = std::vector<std::wstring>;

// The captions of the bar and of each of its popups, in bar order.
struct BarCaptions {
  // One caption list per popup; language is the submenu at position 1 of the Setup popup, not a
  // popup of the bar.
  Captions bar, file, objects, view, setup, language, help;
};

class MenusTest : public PentaroTest {
 protected:
  // The menu is dereferenced without a check, so Bar is only used after Start has given the window
  // its bar.
  win::Menu& Bar() { return *program->window->GetMenu(); }

  // Compares by position: 0 File, 1 Objects, 2 View, 3 Setup with Language at its position 1, and
  // 4 the help popup; any change in bar order breaks every expected list.
  void ExpectCaptions(const BarCaptions& expected) {
    win::Menu& bar = Bar();
    EXPECT_EQ(Texts(bar), expected.bar);
    EXPECT_EQ(Texts(*bar.SubMenu(0)), expected.file);
    EXPECT_EQ(Texts(*bar.SubMenu(1)), expected.objects);
    EXPECT_EQ(Texts(*bar.SubMenu(2)), expected.view);
    EXPECT_EQ(Texts(*bar.SubMenu(3)), expected.setup);
    EXPECT_EQ(Texts(*bar.SubMenu(3)->SubMenu(1)), expected.language);
    EXPECT_EQ(Texts(*bar.SubMenu(4)), expected.help);
  }
};

TEST_F(MenusTest, EnglishBarHasEveryPopupAndItemInOrder) {
  // Language 2 is English; the same file with language 1 gives the Spanish captions of the next
  // test.
  Start(RedTriangleFile(), 2);
  ExpectCaptions({{L"File", L"Objects", L"View", L"Setup", L"?"},
                  {L"New", L"Open (Add)", L"Smooth T3 wend open", L"", L"End"},
                  {L"T3", L"Blocks", L"Surfaces", L"Lines", L"Points", L"D.Holes"},
                  {L"Smooth T3 actives", L"Transparent", L"", L"Sólid face", L"", L"Mode auto-turn", L"",
                   L"Front face", L"Back face"},
                  {L"Back color", L"Language", L"Antialiased"},
                  {L"Spanish", L"English"},
                  {L"Help", L"About..."}});
  win::Menu& bar = Bar();
  // The check marks right after Start: solid face and both face items on, English checked because
  // the language is 2, all the others off.
  const std::pair<std::uint32_t, bool> checks[] = {
      {cmd::SmoothAtOpen, false}, {cmd::SolidFace, true}, {cmd::AutoTurn, false}, {cmd::FrontFace, true},
      {cmd::BackFace, true},      {cmd::Spanish, false},  {cmd::English, true},   {cmd::Antialiased, false}};
  for (const auto& [command, checked] : checks) EXPECT_EQ(Checked(command), checked) << command;
  // The object item: checked under T3, unchecked under Transparent.
  ASSERT_EQ(bar.SubMenu(1)->SubMenu(0)->ItemCount(), 1);
  // The object item's caption is the name field with its quotes, and there is one item for the
  // single triangle record.
  EXPECT_EQ(bar.SubMenu(1)->SubMenu(0)->ItemAt(0)->text, L"\"tri\"");
  // 5000 is the visibility command of object 0 and 10000 its transparency command, so the object
  // starts visible and opaque.
  EXPECT_TRUE(Checked(5000));
  EXPECT_FALSE(Checked(10000));
  // FindCommand searches the whole bar, popups included.
  EXPECT_EQ(bar.FindCommand(cmd::End)->text, L"End");
}

TEST_F(MenusTest, SpanishCaptions) {
  Start(RedTriangleFile(), 1);
  ExpectCaptions({{L"Archivo", L"Objetos", L"Ver", L"Configuración", L"?"},
                  {L"Nuevo", L"Abrir (Añadir)", L"Suavizar T3 al abrir", L"", L"Salir"},
                  {L"T3", L"Bloques", L"Superficies", L"Líneas", L"Puntos", L"Sondeos"},
                  {L"Suavizar T3 activos", L"Transparente", L"", L"Cara Sólida", L"", L"Modo autogiro", L"",
                   L"Cara Delantera", L"Cara Trasera"},
                  {L"Color del Fondo", L"Idioma", L"Antialiased"},
                  {L"Español", L"Ingles"},
                  {L"Ayuda", L"Acerca de..."}});
  EXPECT_TRUE(Checked(cmd::Spanish));
  EXPECT_FALSE(Checked(cmd::English));
}

// ThreeKindsFile loads object 0 (T3), object 1 (LIN) and object 2 (BLKKVX). Only two of them get a
// transparency item, but the numbers step by 2 for every object, so object 2's item is 10004 and
// 10002 is never used.
TEST_F(MenusTest, TransparencyItemsCountEveryObject) {
  Start(ThreeKindsFile());
  win::Menu& transparent = *State().menuTransparent;
  ASSERT_EQ(transparent.ItemCount(), 2);
  EXPECT_EQ(transparent.ItemAt(0)->command, 10000u);
  EXPECT_EQ(transparent.ItemAt(1)->command, 10004u);
  // Visibility numbers follow the same rule from 5000, so object 1, the line record, gets 5002.
  EXPECT_EQ(State().menuKindLines->ItemAt(0)->command, 5002u);
  Command(10004);
  EXPECT_TRUE(State().objectTransparent[2]);
  EXPECT_TRUE(Checked(10004));
  // A visibility click toggles: the first hides object 1 and unchecks its item, the second shows
  // it again, and neither click touches transparency.
  Command(5002);
  EXPECT_FALSE(State().objectVisible[1]);
  EXPECT_FALSE(Checked(5002));
  Command(5002);
  EXPECT_TRUE(State().objectVisible[1]);
  EXPECT_EQ(State().objectTransparent, (std::vector<bool>{false, false, true}));
}

TEST_F(MenusTest, FaceItemsAreNeverBothUnchecked) {
  Start(RedTriangleFile());
  struct Step {
    std::uint32_t click;
    bool front, back;
    gpu::CullMode cull;
  };
  // Both face items start checked. When both are checked, a click unchecks the clicked item. When
  // only one is checked, a click on either item swaps which one is checked. The opaque cull mode
  // is Front when only Front face is checked, Back when only Back face is checked, and None when
  // both are; transparent objects always cull Back.
  const Step steps[] = {
      {cmd::BackFace, true, false, gpu::CullMode::Front},  {cmd::FrontFace, false, true, gpu::CullMode::Back},
      {cmd::BackFace, true, false, gpu::CullMode::Front},  {cmd::BackFace, true, true, gpu::CullMode::None},
      {cmd::FrontFace, false, true, gpu::CullMode::Back},  {cmd::FrontFace, true, true, gpu::CullMode::None},
  };
  for (const Step& s : steps) {
    Command(s.click);
    EXPECT_EQ(Checked(cmd::FrontFace), s.front);
    EXPECT_EQ(Checked(cmd::BackFace), s.back);
    EXPECT_EQ(State().opaqueRasterizerDesc.cullMode, s.cull);
    EXPECT_EQ(State().transparentRasterizerDesc.cullMode, gpu::CullMode::Back);
  }
}

TEST_F(MenusTest, ViewAndSetupToggles) {
  Start(RedTriangleFile());
  ViewerState& s = State();
  // Solid face off switches both rasterizer descriptions to wireframe, and clicking it again
  // restores solid.
  Command(cmd::SolidFace);
  EXPECT_FALSE(Checked(cmd::SolidFace));
  EXPECT_EQ(s.opaqueRasterizerDesc.fillMode, gpu::FillMode::Wireframe);
  EXPECT_EQ(s.transparentRasterizerDesc.fillMode, gpu::FillMode::Wireframe);
  Command(cmd::SolidFace);
  EXPECT_EQ(s.opaqueRasterizerDesc.fillMode, gpu::FillMode::Solid);

  // Auto-turn on sets the camera spin to 5, and off sets it back to 0.
  Command(cmd::AutoTurn);
  EXPECT_TRUE(Checked(cmd::AutoTurn));
  EXPECT_FLOAT_EQ(s.cameraSpin, 5.0f);
  Command(cmd::AutoTurn);
  EXPECT_FLOAT_EQ(s.cameraSpin, 0.0f);

  Command(cmd::Antialiased);
  EXPECT_TRUE(Checked(cmd::Antialiased));
  EXPECT_TRUE(s.opaqueRasterizerDesc.antialiasedLineEnable && s.transparentRasterizerDesc.antialiasedLineEnable);

  Command(cmd::SmoothAtOpen);
  EXPECT_TRUE(s.smoothOnOpen);
  EXPECT_TRUE(Checked(cmd::SmoothAtOpen));

  // The answer 0x00FF8000 ends up as x 0, y 128/255 and z 255/255: the low byte goes to x, the
  // next byte to y and the third to z, each multiplied by 0.003921569, which is about 1/255.
  script->Push(DialogAnswer::Colour(0x00FF8000u));
  Command(cmd::BackColor);
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].kind, DialogKind::Colour);
  EXPECT_EQ(script->Shown()[0].initialColour, 0u);  // black, not the current background
  EXPECT_TRUE(script->Shown()[0].fullOpen);
  EXPECT_FLOAT_EQ(s.backgroundColour.x, 0.0f);
  EXPECT_FLOAT_EQ(s.backgroundColour.y, 128 * 0.003921569f);
  EXPECT_FLOAT_EQ(s.backgroundColour.z, 255 * 0.003921569f);
  // A cancelled colour dialog leaves the background as it was.
  script->Push(DialogAnswer::Cancel());
  Command(cmd::BackColor);
  EXPECT_FLOAT_EQ(s.backgroundColour.z, 255 * 0.003921569f);
}

TEST_F(MenusTest, LanguageItemsChangeOnceWithTheirBoxes) {
  // Language 1 is Spanish. A click on the item already in force shows nothing. A click on the
  // other item changes the number, moves the check and shows one notice in the new language, with
  // no owner window.
  Start(RedTriangleFile(), 1);
  Command(cmd::Spanish);  // already in force
  EXPECT_TRUE(script->Shown().empty());
  Command(cmd::English);
  EXPECT_EQ(State().language, 2u);
  EXPECT_FALSE(Checked(cmd::Spanish));
  EXPECT_TRUE(Checked(cmd::English));
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].text, L"To update the language you have to restart the program.");
  EXPECT_EQ(script->Shown()[0].caption, L"Notice");
  EXPECT_FALSE(script->Shown()[0].hasOwner);
  // A second click on English, now in force, shows no further box.
  Command(cmd::English);
  EXPECT_EQ(script->Shown().size(), 1u);
  Command(cmd::Spanish);
  EXPECT_EQ(State().language, 1u);
  ASSERT_EQ(script->Shown().size(), 2u);
  EXPECT_EQ(script->Shown()[1].text, L"Para actualizar el idioma hay que reiniciar el programa.");
  EXPECT_EQ(script->Shown()[1].caption, L"Aviso");
  // The menu captions stay those of the start.
  EXPECT_EQ(Bar().FindCommand(cmd::New)->text, L"Nuevo");
}

TEST_F(MenusTest, AnotherLanguageNumberIsEnglishAndNeitherItemChangesIt) {
  // Any language number other than 1 or 2 gives English captions and the English check, yet
  // neither item changes the number from 3 and no notice is shown.
  Start(RedTriangleFile(), 3);
  EXPECT_EQ(Bar().FindCommand(cmd::New)->text, L"New");
  EXPECT_TRUE(Checked(cmd::English));
  Command(cmd::Spanish);
  Command(cmd::English);
  EXPECT_EQ(State().language, 3u);
  EXPECT_TRUE(script->Shown().empty());
}

TEST_F(MenusTest, HelpAndAboutFollowTheLanguageAtOnce) {
  // Five boxes are expected: Spanish help and About, the language notice at index 2, then English
  // help and About. Help and About read the current language, while the menu captions keep the one
  // the program started with.
  Start(RedTriangleFile(), 1);
  Command(cmd::Help);
  Command(cmd::About);
  Command(cmd::English);
  Command(cmd::Help);
  Command(cmd::About);
  const auto& shown = script->Shown();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].caption, L"Ayuda");
  EXPECT_EQ(shown[0].text, JoinedLines({L"Boton pulsado:", L" - Izquierdo = giramos los objetos ",
                                        L" - Derecho = movemos los objetos",
                                        L" - Rueda central = acercamos o alejamos objetos", L"Boton pulsado + CONTROL:",
                                        L" - Izquierdo = cambiamos la direccion dela luz",
                                        L" - Rueda central = modifica la intensidad de la luz",
                                        L"Boton pulsado + MAYUSCULAS:",
                                        L" - Derecho = acercamos o alejamos los objetos suavemente",
                                        L" - Rueda central = modificamos grado de transparencia (en modo transparente)"}));
  // The help box has no owner window; the About box has one.
  EXPECT_FALSE(shown[0].hasOwner);
  EXPECT_EQ(shown[1].kind, DialogKind::About);
  EXPECT_EQ(shown[1].caption, L"Acerca de");
  EXPECT_TRUE(shown[1].hasOwner);
  // About carries its texts as a list: two lines, the first of them the version line.
  ASSERT_EQ(shown[1].texts.size(), 2u);
  EXPECT_EQ(shown[1].texts[0], L"Pentaro Version 1.0");
  EXPECT_EQ(shown[3].caption, L"Help");
  EXPECT_EQ(shown[3].text, JoinedLines({L"Button down:", L" - Left = turn the objects ", L" - Right = move the objects",
                                        L" - Central roll = zoom", L"Button down + CONTROL:",
                                        L" - Left = change the light direction ",
                                        L" - Central roll = change the light intensity", L"Button down + SHIFT:",
                                        L" - Right = slowly zoom",
                                        L" - Central rool = change the intensity of the transparency (in transparent "
                                        L"mode)"}));
  EXPECT_EQ(shown[4].caption, L"About");
  EXPECT_EQ(shown[4].texts[0], L"Pentaro Version 1.0");
}

TEST(MenusAboutBox, ResourcesAndDialogProcedure) {
  // Resource 104 is the Spanish About dialog and 105 the English one, with sizes in dialog units.
  const AboutDialogResource spanish = LoadAboutDialog(104);
  const AboutDialogResource english = LoadAboutDialog(105);
  EXPECT_EQ(spanish.title, L"Acerca de");
  EXPECT_EQ(spanish.widthUnits, 203);
  EXPECT_EQ(english.title, L"About");
  EXPECT_EQ(english.widthUnits, 204);
  EXPECT_EQ(english.heightUnits, 75);
  // The procedure handles WM_INITDIALOG without ending the dialog, ends on IDOK or IDCANCEL with
  // that value as the result, and leaves any other command or message unhandled.
  EXPECT_TRUE(AboutDialogProc(WM_INITDIALOG, 0).handled);
  EXPECT_FALSE(AboutDialogProc(WM_INITDIALOG, 0).ended);
  const DialogOutcome ok = AboutDialogProc(win::WM_COMMAND, win::IDOK);
  EXPECT_TRUE(ok.handled && ok.ended);
  EXPECT_EQ(ok.endResult, win::IDOK);
  EXPECT_EQ(AboutDialogProc(win::WM_COMMAND, win::IDCANCEL).endResult, win::IDCANCEL);
  EXPECT_FALSE(AboutDialogProc(win::WM_COMMAND, 3).handled);
  EXPECT_FALSE(AboutDialogProc(win::WM_PAINT, 0).handled);
}

TEST_F(MenusTest, NewEmptiesTheSceneAndResetsTheView) {
  Start(ThreeKindsFile());
  ViewerState& s = State();
  // Moves the view and the objects off their starting values, so the checks after New show which
  // ones are reset and which ones are kept.
  Command(cmd::SolidFace);
  Command(cmd::BackFace);
  Command(cmd::AutoTurn);
  Command(cmd::Antialiased);
  Command(10000);
  s.transparency = 0.7f;
  s.lightSpin = 3.0f;
  s.cameraElevation = 12.0f;
  s.ambientLevel = 1.2f;

  // New always asks for a file; cancelling the dialog keeps the reset New has already done, and
  // command numbering starts again at 5000 and 10000.
  script->Push(DialogAnswer::Cancel());
  Command(cmd::New);
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(s.objectCount, 0);
  EXPECT_TRUE(s.objectVisible.empty() && s.objectTransparent.empty() && s.objectNames.empty());
  EXPECT_EQ(s.nextObjectCommand, 5000u);
  EXPECT_EQ(s.nextTransparencyCommand, 10000u);
  for (win::Menu* popup : {s.menuKindTriangles, s.menuKindLines, s.menuKindBlocks, s.menuTransparent}) {
    EXPECT_EQ(popup->ItemCount(), 0);
  }
  // The face, solid and auto-turn items are back at their starting state, so the opaque cull mode
  // is None again.
  EXPECT_TRUE(Checked(cmd::SolidFace) && Checked(cmd::FrontFace) && Checked(cmd::BackFace));
  EXPECT_FALSE(Checked(cmd::AutoTurn));
  EXPECT_EQ(s.opaqueRasterizerDesc.fillMode, gpu::FillMode::Solid);
  EXPECT_EQ(s.opaqueRasterizerDesc.cullMode, gpu::CullMode::None);
  EXPECT_EQ(s.transparentRasterizerDesc.cullMode, gpu::CullMode::Back);
  EXPECT_FLOAT_EQ(s.transparency, 0.4f);
  EXPECT_FLOAT_EQ(s.cameraSpin, 0.0f);
  EXPECT_FLOAT_EQ(s.lightSpin, 0.0f);
  EXPECT_EQ(s.boundsMin.x, EmptyBoundsMin);
  // Kept: camera, light level, antialiasing and its check, the transparency flag.
  EXPECT_FLOAT_EQ(s.cameraElevation, 12.0f);
  EXPECT_FLOAT_EQ(s.ambientLevel, 1.2f);
  EXPECT_TRUE(Checked(cmd::Antialiased));
  EXPECT_TRUE(s.opaqueRasterizerDesc.antialiasedLineEnable);

  // The next open starts again at vertex 0 and command 5000.
  script->Push(DialogAnswer::Path(WriteFile("again.kvx", RedTriangleFile()).string()));
  Command(cmd::Open);
  EXPECT_EQ(s.objectCount, 1);
  EXPECT_EQ(s.objectFirstVertex, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(s.menuKindTriangles->ItemAt(0)->command, 5000u);
}

// The same message, in every language, after Open (Add) and after New, which has emptied the scene first;
// also for a name that is no regular file: a folder, a device, a pipe (none waits).
TEST_F(MenusTest, FailedOpenShowsTheReadError) {
  // The language is 2, yet the read error stays in Spanish. For each bad name, Open (Add) runs
  // first with one object loaded, then New runs. Because New empties the scene, the red triangle
  // is reloaded before the next Open.
  Start(RedTriangleFile(), 2);
  std::filesystem::create_directory(folder / "folder.kvx");
  // A link to a device and a named pipe: two names that are not regular files.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.kvx");
  ASSERT_EQ(::mkfifo((folder / "pipe.kvx").c_str(), 0600), 0);
  const std::filesystem::path names[] = {WriteFile("bad.kvx", "not a project\r\n"), folder / "folder.kvx",
                                         folder / "zero.kvx", folder / "pipe.kvx"};
  for (const std::filesystem::path& name : names) {
    for (const auto& [command, objectsLeft] : {std::pair{cmd::Open, 1}, std::pair{cmd::New, 0}}) {
      SCOPED_TRACE(name.filename().string() + ", command " + std::to_string(command));
      if (objectsLeft > 0 && State().objectCount == 0) {
        script->Push(DialogAnswer::Path(WriteFile("red.kvx", RedTriangleFile()).string()));
        Command(cmd::Open);
        ASSERT_EQ(State().objectCount, 1);
      }
      script->ClearShown();
      script->Push(DialogAnswer::Path(name.string()));
      // The guard lives only for the single command that opens the name.
      const HangGuard guard;
      Command(command);
      // Each command shows two boxes: the open dialog answered with the name, then the error box.
      ASSERT_EQ(script->Shown().size(), 2u);
      EXPECT_EQ(script->Shown()[1].kind, DialogKind::MessageBox);
      EXPECT_EQ(script->Shown()[1].text, L"Error en la lectura del fichero.");
      EXPECT_EQ(script->Shown()[1].caption, L"Error");
      EXPECT_FALSE(script->Shown()[1].hasOwner);
      EXPECT_EQ(State().objectCount, objectsLeft);  // Open (Add) keeps the objects already loaded
    }
  }
}

TEST_F(MenusTest, SmoothActivesRebuildsTheVertexBuffer) {
  // The two triangles (0,0,0),(1,0,0),(0,1,0) and (1,0,0),(0,1,1),(0,1,0) share the position
  // (1,0,0) as vertices 1 and 3, with different face normals. Smoothing gives that position one
  // normal, so vertex 1's normal changes and then equals vertex 3's.
  Start(Lines({"\"Torvek\",\"T3\",2,4,2,12", "0,0,0", "\"roof\"", "0,0,0,1,0,0,0,1,0,0,255,\"D1\"",
               "1,0,0,0,1,1,0,1,0,0,255,\"D1\""}));
  const math::float3 before = State().sceneVertices[1].normal;
  EXPECT_EQ(Command(cmd::SmoothActives), 0);
  const math::float3 after = State().sceneVertices[1].normal;
  EXPECT_NE(before, after);
  EXPECT_EQ(State().sceneVertices[1].normal, State().sceneVertices[3].normal);
}

// Smoothing that runs out of memory fails alone through the window procedure:
// its box, the normals as they were (and in the buffer), and the next command smooths.
TEST_F(MenusTest, SmoothActivesThatRunsOutOfMemoryChangesNothingAndSaysSo) {
  // 4500 copies of the same two triangles give 9000 records of three vertices each, enough for the
  // smoothing's allocations to be refused.
  std::vector<std::string> lines{"\"Torvek\",\"T3\",2,4,9000,12", "0,0,0", "\"roof\""};
  for (int i = 0; i < 4500; ++i) {
    lines.push_back("0,0,0,1,0,0,0,1,0,0,255,\"D1\"");
    lines.push_back("1,0,0,0,1,1,0,1,0,0,255,\"D1\"");
  }
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  Start(file);
  // The vertices are kept so every normal can be compared after the refused smoothing.
  const std::vector<VertexPNC> before = State().sceneVertices;
  script->ClearShown();
  {
    // Large allocations fail only while failing is in scope; the command still returns 0, and at
    // least one allocation must have been refused.
    const testmemory::LargeAllocationsFail failing(64 << 10);
    EXPECT_EQ(Command(cmd::SmoothActives), 0);
    EXPECT_GT(failing.Refused(), 0u);
  }
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].text, L"Not enough memory for that command.");
  EXPECT_EQ(script->Shown()[0].caption, L"Error");
  ASSERT_EQ(State().sceneVertices.size(), before.size());
  for (std::size_t v = 0; v < before.size(); ++v) ASSERT_EQ(State().sceneVertices[v].normal, before[v].normal) << v;
  // The failure stays inside the command: the window lives on, and the next smoothing, with memory
  // back, makes vertices 1 and 3 agree.
  EXPECT_FALSE(program->window->IsDestroyed());
  EXPECT_EQ(Command(cmd::SmoothActives), 0);
  EXPECT_EQ(State().sceneVertices[1].normal, State().sceneVertices[3].normal);
  EXPECT_NE(State().sceneVertices[1].normal, before[1].normal);
}

TEST_F(MenusTest, EscapeAndEndDestroyTheWindowAndQuit) {
  Start(RedTriangleFile());
  // Space does nothing. Escape outside full screen destroys the window, and the quit it posts
  // shows up as WM_QUIT when the messages are drained.
  win::Message key;
  key.kind = win::WM_KEYDOWN;
  key.virtualKey = win::VK_SPACE;
  Send(key);
  EXPECT_FALSE(program->window->IsDestroyed());
  key.virtualKey = win::VK_ESCAPE;
  Send(key);  // not full screen: the window goes
  EXPECT_TRUE(program->window->IsDestroyed());
  EXPECT_TRUE(DrainMessages());
}

TEST_F(MenusTest, EndCommandQuits) {
  Start(RedTriangleFile());
  Command(cmd::End);
  EXPECT_TRUE(program->window->IsDestroyed());
  EXPECT_TRUE(DrainMessages());
}

TEST_F(MenusTest, LosingTheCaptureClearsEveryDragFlag) {
  Start(RedTriangleFile());
  // The left button with Control starts a light drag and the right button starts a pan; losing the
  // capture clears both flags.
  Mouse(win::WM_LBUTTONDOWN, 10, 10, win::MK_CONTROL);
  Mouse(win::WM_RBUTTONDOWN, 10, 10);
  EXPECT_TRUE(State().dragLight && State().dragPan);
  win::ReleaseCapture();
  EXPECT_FALSE(State().dragLight || State().dragPan);
}

// A project of many one-triangle records: every record's entries show on the Qt bar.
TEST_F(MenusTest, EveryRecordOfALargeProjectHasItsEntriesOnTheQtBar) {
  std::string project;
  // 2000 single-triangle records named t0 to t1999, each with a visibility item and a transparency
  // item.
  for (int i = 0; i < 2000; ++i) {
    project += Lines({"\"Torvek\",\"T3\",2,4,1,12", "0,0,0", "\"t" + std::to_string(i) + "\"",
                      "-10,-10,0,10,-10,0,0,10,0,0,255,\"D1\""});
  }
  Start(project);
  ASSERT_EQ(State().objectCount, 2000);
  EXPECT_EQ(State().menuKindTriangles->ItemCount(), 2000);
  EXPECT_EQ(State().menuTransparent->ItemCount(), 2000);
  EXPECT_EQ(State().menuKindTriangles->ItemAt(1999)->text, L"\"t1999\"");  // the name field as it stands
  // The watch compares the Qt bar with the menu model. 5000 + 2 * 1999 = 8998 is the visibility
  // command of the last object, chosen here through the Qt bar.
  const win::test::QtMenuBarWatch bar(*program->window);
  bar.ExpectMirrored("loaded");
  bar.Choose(5000 + 2 * 1999);
  EXPECT_FALSE(State().objectVisible[1999]);
  bar.ExpectMirrored("last record hidden");
}

// Past 2500 records each visibility item still has a number of its own: a click on object
// 2500's item hides only it, one on object 0's transparency item changes only that, and New
// takes every item away.
TEST_F(MenusTest, ItemsOfThousandsOfRecordsEachChangeOnlyTheirOwnObject) {
  // With two numbers per object from 5000, object 2500 reaches 5000 + 2 * 2500 = 10000, the first
  // transparency number. 2502 objects cross that point, and the set checks that all 5004 item
  // numbers are distinct.
  constexpr std::size_t objects = 2502;
  std::string project;
  for (std::size_t i = 0; i < objects; ++i) {
    project += Lines({"\"Torvek\",\"T3\",2,4,1,12", "0,0,0", "\"t" + std::to_string(i) + "\"",
                      "-10,-10,0,10,-10,0,0,10,0,0,255,\"D1\""});
  }
  Start(project);
  ViewerState& s = State();
  ASSERT_EQ(s.menuKindTriangles->ItemCount(), static_cast<int>(objects));
  ASSERT_EQ(s.menuTransparent->ItemCount(), static_cast<int>(objects));
  std::set<std::uint32_t> numbers;
  for (int i = 0; i < static_cast<int>(objects); ++i) {
    EXPECT_TRUE(numbers.insert(s.menuKindTriangles->ItemAt(i)->command).second) << i;
    EXPECT_TRUE(numbers.insert(s.menuTransparent->ItemAt(i)->command).second) << i;
  }
  // Each object's state and the checks of its two items.
  const auto expectObjects = [&](std::size_t hidden, std::size_t transparent, const std::string& step) {
    for (std::size_t k = 0; k < objects; ++k) {
      const int i = static_cast<int>(k);
      EXPECT_EQ(s.objectVisible[k], k != hidden) << step << " " << k;
      EXPECT_EQ(s.objectTransparent[k], k == transparent) << step << " " << k;
      EXPECT_EQ(s.menuKindTriangles->ItemAt(i)->checked, k != hidden) << step << " " << k;
      EXPECT_EQ(s.menuTransparent->ItemAt(i)->checked, k == transparent) << step << " " << k;
    }
  };
  const win::test::QtMenuBarWatch bar(*program->window);
  bar.Choose(s.menuKindTriangles->ItemAt(2500)->command);
  expectObjects(2500, objects, "object 2500 hidden");
  bar.ExpectMirrored("object 2500 hidden");
  bar.Choose(s.menuTransparent->ItemAt(0)->command);
  expectObjects(2500, 0, "object 0 transparent");
  bar.ExpectMirrored("object 0 transparent");

  // New with the open dialog cancelled removes all 5004 items, and the Qt bar must follow.
  script->Push(DialogAnswer::Cancel());
  Command(cmd::New);
  EXPECT_EQ(s.menuKindTriangles->ItemCount(), 0);
  EXPECT_EQ(s.menuTransparent->ItemCount(), 0);
  bar.ExpectMirrored("after New");
}

// The loading popup the reader makes for a record: its caption, range 0 to 100 and green bar.
TEST_F(MenusTest, TheLoadingPopupShowsTheRecordNameOnAGreenBarFromZeroToAHundred) {
  Start(RedTriangleFile());
  // The popup is a top-level window titled with the record name; the loop finds it among the
  // visible top-level widgets and takes its progress bar.
  CreateLoadProgressBar(State(), L"\"t42\"");
  ASSERT_TRUE(State().progressBar);
  QProgressBar* shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowTitle() == QStringLiteral("\"t42\"")) shown = top->findChild<QProgressBar*>();
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->minimum(), 0);
  EXPECT_EQ(shown->maximum(), 100);
  EXPECT_EQ(shown->palette().color(QPalette::Highlight), QColor(0, 255, 0));
  // The new position reaches the Qt widget only after pending events have run.
  State().progressBar->SetPosition(100);
  win::ProcessPendingEvents();
  EXPECT_EQ(shown->value(), 100);
  // Releases the bar while the program and its window still exist.
  State().progressBar.reset();
}

// The reader appends each record's entries while the loading popup lets events run: each
// entry is added in place (the bar is not rebuilt for each entry).
TEST_F(MenusTest, EntriesAppendedByTheReaderChangeTheBarInPlace) {
  Start(RedTriangleFile());
  // Records the Qt actions now on the bar, so ExpectKept can tell whether any of them were
  // replaced.
  const win::test::QtActionsKept kept(*program->window->QtMenuBar());
  for (int i = 0; i < 2000; ++i) {
    const std::wstring caption = L"record " + std::to_wstring(i);
    // The numbers follow the two-per-object scheme from 5002, and each transparency item is its
    // visibility number plus 5000, the pattern of objects 1 to 2000.
    const std::uint32_t command = 5002 + 2 * static_cast<std::uint32_t>(i);
    State().windowHandle->AppendMenuItem(ObjectPopup::Triangles, command, caption, true);
    State().windowHandle->AppendMenuItem(ObjectPopup::Transparent, command + 5000, caption, false);
    // Events run after each pair, as they do while the loading popup is up.
    win::ProcessPendingEvents();
  }
  kept.ExpectKept("appended");
  win::test::QtMenuBarWatch(*program->window).ExpectMirrored("appended");
}

}  // namespace
}  // namespace pentaro::testing
