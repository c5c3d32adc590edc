/*
 * Owns a black RGB32 image of at least one pixel in each direction and runs an optional hook when
 * told the image changed.
 */
#include "platform/win_gui/ClientPicture.h"

#include <QImage>

#include <algorithm>
#include <utility>

ClientPicture::ClientPicture(int width, int height) { resize(width, height); }

ClientPicture::~ClientPicture() = default;

void ClientPicture::resize(int width, int height)
{
    // Sizes are clamped to 1, so (0, -5) gives 1x1. The new image replaces the old one, so
    // references taken from image() before a resize point at a destroyed image.
    image_ = std::make_unique<QImage>(std::max(1, width), std::max(1, height),
                                      QImage::Format_RGB32);
    image_->fill(Qt::black);
}

int ClientPicture::width() const { return image_->width(); }

int ClientPicture::height() const { return image_->height(); }

QImage& ClientPicture::image() { return *image_; }

const QImage& ClientPicture::image() const { return *image_; }

void ClientPicture::setChangedHook(std::function<void()> hook) { hook_ = std::move(hook); }

void ClientPicture::changed()
{
    // With no hook set, changed() does nothing.
    if (hook_)
        hook_();
}
