#pragma once

#include <QPixmap>

// The About box's two pictures, painted rather than shipped so they stay sharp at any scale.

// The tall picture down the left side: a lit lamp on a dark ground.
QPixmap aboutLampPicture(int width, int height, qreal devicePixelRatio);

// The maker's logo: a small lamp emblem.
QPixmap makerLogo(int size, qreal devicePixelRatio);
