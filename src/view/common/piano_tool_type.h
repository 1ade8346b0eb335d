#pragma once

namespace quorvel {

// The tools of the piano roll and the parameter canvas, shared by the pop-up tool
// strip, the piano tool bar, the controller and the views. Rap is set by the tool
// bar only; the strip never offers it.
enum PianoToolType : int {
    kSelectTool = 0,
    kPenTool = 1,
    kEraserTool = 2,
    kMuteTool = 3,
    kCutTool = 4,
    kAnchorTool = 5,
    kVibratoTool = 6,
    kFaderTool = 7,
    kFixedBrushTool = 8,
    kRapTool = 9,
    kCopyTool = 10,
    kNoTool = 11,
};

// What the tool strip is opened for; each kind remembers its own last tool.
enum EditObjectType : int {
    kGeneralObject = 0,
    kNoteObject = 1,
    kPitchObject = 2,
    kParamObject = 3,
    kRapParamObject = 4,
};

}  // namespace quorvel
