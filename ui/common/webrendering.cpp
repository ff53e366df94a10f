/*
 * Asks a throwaway OpenGL context for its renderer's name and moves Qt Quick to its raster
 * renderer where that is a software rasteriser or no context works.
 */
#include "ui/common/webrendering.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

bool WebRendering::OpenGlInSoftware()
{
    QOpenGLContext context;
    if (!context.create())
        return true;
    // glGetString needs a current context, and that needs a surface of a matching format.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return true;
    const auto *renderer = context.functions()->glGetString(GL_RENDERER);
    // Lower case like the names below; a null answer becomes empty, matches none and gives false.
    const QByteArray name = QByteArray(renderer ? reinterpret_cast<const char *>(renderer) : "").toLower();
    context.doneCurrent();
    // Mesa's software rasterisers, by the names they give themselves.
    for (const char *software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.contains(software))
            return true;
    }
    return false;
}

void WebRendering::Choose()
{
    static bool chosen = false;
    if (chosen)
        return;
    // Set before the checks, so an early return below also settles the choice.
    chosen = true;
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    if (!OpenGlInSoftware())
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
