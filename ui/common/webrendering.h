#pragma once
// How the web views are drawn. The engine hands its frames to Qt Quick, which by default draws
// them, and then the whole window around them, through OpenGL. Where OpenGL is itself only an
// emulation in software (Mesa's llvmpipe on a machine or a virtual desktop without a graphics
// processor, an X server such as Xvfb), every frame of a page, a waiting time written on the
// chats board each second, is drawn by that emulation on threads across every core, and the
// window is composed through it too: Qt Quick's own raster renderer and the engine's software
// compositing cost a fraction of that. With a graphics processor nothing changes.
namespace WebRendering {

// Chooses once, before the engine starts (the first web view or profile); later calls do
// nothing. QT_QUICK_BACKEND or QSG_RHI_BACKEND set by the user win.
void Choose();

// Whether the OpenGL the platform offers draws in software, or there is none at all.
bool OpenGlInSoftware();

} // namespace WebRendering
