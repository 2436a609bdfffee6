#pragma once

namespace vocara {

// The main window's commands, by which the window, its toolbars and tests find their actions
// (never by the menu text, which is the user's to read).
enum class FrameCommand {
    New,
    Open,
    Save,
    SaveAs,
    SimulatorStart,
    Export,
    Import,
    AttachFiles,
    ExportImage,
    Print,
    PrintPreview,
    PrintSetup,
    Exit,
    Undo,
    Redo,
    Delete,
    UndoDelete,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Find,
    GoToNode,
    Toolbar,
    StatusBar,
    Properties,
    Variables,
    Overview,
    FlowInsight,
    FindingMarks,
    Validation,
    NodeNames,
    ZoomIn,
    ZoomOut,
    ActualSize,
    ZoomToFit,
    ZoomToSelection,
    SettingsSimulator,
    SettingsAsterisk,
    SettingsCustomize,
    HelpContents,
    KeyboardShortcuts,
    About,
    Arrow,
};

} // namespace vocara
