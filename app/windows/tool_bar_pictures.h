// Resource numbers of the tool bar's pictures: three for enabled buttons, their grey forms for disabled
// ones, each list in the order of its image indexes (0 folder with plus, 1 folder with minus, 2 tray).
// Shared by the resource script and the code that loads them, so the two cannot disagree.
#pragma once

#define IDI_FOLDER_PLUS 201
#define IDI_FOLDER_MINUS 202
#define IDI_TRAY_RAYS 203
#define IDI_FOLDER_PLUS_GREY 211
#define IDI_FOLDER_MINUS_GREY 212
#define IDI_TRAY_RAYS_GREY 213
