/*
 * Gives each icon built into the program's binary data a name and a byte size, so tests and the
 * gallery can loop over all seven icons and decode each one.
 */
#pragma once

#include "BinaryData.h"

#include <array>

/** The seven icons built into the program, by name. */
struct EmbeddedIcon
{
    const char* name;
    const char* data;
    int size;
};

/* The size in the type must match the number of entries listed. */
inline const std::array<EmbeddedIcon, 7> embeddedIcons { {
    { "midisend", BinaryData::midisend_svg, BinaryData::midisend_svgSize },
    { "midireceive", BinaryData::midireceive_svg, BinaryData::midireceive_svgSize },
    { "save", BinaryData::save_svg, BinaryData::save_svgSize },
    { "load", BinaryData::load_svg, BinaryData::load_svgSize },
    { "left", BinaryData::left_svg, BinaryData::left_svgSize },
    { "right", BinaryData::right_svg, BinaryData::right_svgSize },
    { "delete", BinaryData::delete_svg, BinaryData::delete_svgSize },
} };
