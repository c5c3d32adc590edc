#pragma once

// Every message id of the bus. Tool-bar and library-panel messages carry
// their own id as param.
enum MessageId : int
{
    // CollectionPara: a subscriber fills in the graphics world (nothing sends it).
    MSG_COLLECTION_REQUEST = 1001,
    // UpdateBakedMessage: baked meshes and light maps are ready.
    MSG_UPDATE_BAKED = 1002,
    // CollectionPara: the graphics world now exists.
    MSG_COLLECTION_READY = 1003,
    // WakeWindowMessage: names the window that a wake repaints.
    MSG_WAKE_WINDOW = 1004,
    // BakeLightListenerMessage with a status text (nothing sends it).
    MSG_BAKE_STATUS = 1005,
    // Subscribed by the bake dialog, which does nothing with them.
    MSG_BAKE_RESERVED_1006 = 1006,
    MSG_BAKE_RESERVED_1008 = 1008,
    // BakeLightListenerMessage: texels done, posted from baker threads.
    MSG_BAKE_TEXELS_DONE = 1007,
    // BakeLightListenerMessage: texels added, posted from baker threads.
    MSG_BAKE_TEXELS_ADDED = 1009,
    // The bake has ended, posted from the baker's thread.
    MSG_BAKE_OVER = 1010,

    // Tool-bar buttons.
    MSG_TOOL_DRAW_PLAN = 10020,
    MSG_TOOL_BUILD_ROOMS = 10021,
    MSG_TOOL_DELETE_FURNITURE = 10022,
    MSG_TOOL_PRINT_SCREEN = 10023,
    MSG_TOOL_MOVE_FURNITURE = 10024,
    MSG_TOOL_ROTATE_FURNITURE = 10025,
    MSG_TOOL_ADJUST_HEIGHT = 10026,
    MSG_TOOL_ROAM_VIEW = 10027,
    MSG_TOOL_TOP_VIEW = 10028,
    MSG_TOOL_FREE_VIEW = 10029,
    MSG_TOOL_LEVEL_VIEW = 10030,
    MSG_TOOL_PRODUCT_LIBRARY = 10031,
    MSG_TOOL_UNDO = 10035,
    MSG_TOOL_REDO = 10036,
    MSG_TOOL_FULL_SCREEN = 10039,
    MSG_TOOL_NORMAL_LAYOUT = 10040,

    // Library panel.
    MSG_STORAGE_BROWSE = 10050,
    MSG_STORAGE_LOAD_EXPORT = 10051,

    // 3D view commands; param is the model id.
    MSG_MODEL_DISPLAY_ON = 32813,
    MSG_MODEL_DISPLAY_OFF = 32814,
    MSG_MODEL_LIGHT_SETTINGS = 32826,
};
