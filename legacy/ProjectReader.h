#pragma once
// Reads project files of the Torvek family into the viewer's state: one object
// per record, its vertices appended to sceneVertices, its menu items, the bounds,
// then the vertex buffer and the camera fit.
#include <functional>
#include <string>

#include "legacy/ProjectLineStream.h"
#include "legacy/TextFileReader.h"
#include "legacy/ViewerState.h"

namespace pentaro {

inline constexpr HResult E_Fail = gpu::E_Fail;

// Makes the GPU vertex buffer from sceneVertices and binds it; its code is the
// open's result on failure.
using VertexBufferMaker = std::function<HResult(ViewerState&)>;

// The command-line file the first time, else the file chosen in the Open dialog
// (a cancelled dialog gives 0 and changes nothing). E_Fail when the first line
// lacks the tag. Appends to the objects already loaded. The file is read in
// blocks of blockBytes; the result does not depend on their size. An open that
// runs out of memory (E_Fail) or finds no GPU memory for its vertex buffer
// (E_OutOfMemory) leaves the objects, menu items and bounds as they were.
HResult OpenProjectFile(ViewerState& state, const VertexBufferMaker& makeVertexBuffer,
                        std::size_t blockBytes = ProjectLineStream::DefaultBlockBytes);

// Each reads the lines of one record; currentLine holds its header.
void ReadTrianglesRecord(ViewerState& state, ProjectLineStream& stream);
void ReadLinesRecord(ViewerState& state, ProjectLineStream& stream);
void ReadSurfacesRecord(ViewerState& state, ProjectLineStream& stream);
void ReadBlocksRecord(ViewerState& state, ProjectLineStream& stream);
void ReadPointsRecord(ViewerState& state, ProjectLineStream& stream);
void ReadDrillHolesRecord(ViewerState& state, ProjectLineStream& stream);

// The loading popup of one record, centred on the client size, range 0 to 100.
void CreateLoadProgressBar(ViewerState& state, const std::wstring& caption);

// Camera distance, target, far plane and projection from the scene bounds.
void FitCameraToBounds(ViewerState& state);

// What File > New resets in the state (spins, rasterizer modes, objects, command
// numbers, bounds, transparency); the window code removes the menu items and checks.
void ClearSceneState(ViewerState& state);

}  // namespace pentaro
