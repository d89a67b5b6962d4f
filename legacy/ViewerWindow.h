#pragma once
// What the viewer's own code asks of its main window: sizes, the Open dialog,
// the object menu items and the loading popup. The window code implements it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pentaro {

// Screen rectangle: left, top, right, bottom.
struct WindowRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WindowRect&) const = default;
};

// The popup menus that receive one item per loaded object.
enum class ObjectPopup { Triangles, Blocks, Surfaces, Lines, Points, DrillHoles, Transparent };

struct OpenFileRequest {
  struct Filter {
    std::wstring text;
    std::wstring pattern;
  };
  std::vector<Filter> filters;
  unsigned filterIndex = 1;  // from 1, as the Win32 dialog counts
  bool pathMustExist = true;
  bool fileMustExist = true;
};

// A progress bar in a popup window of its own; the window goes with the object.
class ProgressPopup {
 public:
  virtual ~ProgressPopup() = default;
  virtual void SetPosition(int position) = 0;
};

struct ProgressPopupDesc {
  std::wstring caption;
  int x = 0, y = 0;  // screen coordinates
  int width = 0, height = 0;
  int rangeMin = 0, rangeMax = 100;
  int step = 1;
  std::uint32_t barColour = 0;  // 0x00BBGGRR
};

class ViewerWindow {
 public:
  virtual ~ViewerWindow() = default;
  virtual WindowRect ClientRect() const = 0;  // left and top are 0
  virtual WindowRect OuterRect() const = 0;   // in screen coordinates
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<std::wstring> ShowOpenFileDialog(const OpenFileRequest& request) = 0;
  virtual void AppendMenuItem(ObjectPopup popup, std::uint32_t command, const std::wstring& caption, bool checked) = 0;
  // Takes the item of the command number out of whichever object popup holds it.
  virtual void RemoveMenuItem(std::uint32_t command) = 0;
  virtual std::unique_ptr<ProgressPopup> CreateProgressPopup(const ProgressPopupDesc& desc) = 0;
  // The records are read: a popup window kept for the next record goes now.
  virtual void ProgressPopupsDone() = 0;
};

}  // namespace pentaro
