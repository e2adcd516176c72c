#pragma once
// Builds one window of one skin: its bitmaps at 1x and 2x ("name.bmp" and "name@2x.bmp"), its
// window-section file, and the picture of the window at rest painted directly from the
// description (the reference the rendering tests compare the skin machinery against).

#include "skins/generator/looks.h"

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::skins {

class WindowBuilder {
public:
    WindowBuilder(WindowDesign const&, Style const&, std::filesystem::path skin_root);

    // Writes the bitmaps and the section file under the skin root. The error names the file.
    std::expected<void, std::string> build();

    // The window at rest (as a stopped player shows it), transparent outside its shape.
    QImage at_rest(int scale) const;

private:
    struct ImageRecord {
        std::string path; // "/main/parts.bmp"
        QRect source; // in the 1x file
        std::string state;
        bool masked { false };
    };
    struct Piece {
        QImage one;
        QImage two;
    };

    QImage const& face(int scale) const { return scale == 1 ? m_face : m_face_2x; }
    Piece piece(ControlDesign const&, int state) const;
    QImage paint_piece(ControlDesign const&, int state, int scale) const;
    std::expected<void, std::string> write_bitmap(std::string const& name, QImage const& one, QImage const& two) const;
    std::expected<void, std::string> write_section_file(std::vector<std::vector<ImageRecord>> const&) const;
    bool drawn_at_rest(ControlDesign const&) const;

    WindowDesign const& m_window;
    Style const& m_style;
    std::filesystem::path m_folder;
    QImage m_face;
    QImage m_face_2x;
};

// Makes the 2x face agree with the 1x face on the mask colour: a 2x pixel is magenta exactly
// when the 1x pixel it lies in is, so both densities cut the same window shape.
void align_mask(QImage const& one, QImage& two);

// A 24-bit BMP of the image, through the player's own BMP code.
std::expected<void, std::string> save_bmp(QImage const&, std::filesystem::path const&);

} // namespace velmora::skins
