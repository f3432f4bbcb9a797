// tarvold render: a preview picture (PNG) of a model file.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/choice_option.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/preview.h"

namespace {

// The text repeats facts fixed in RunRender, such as the default subfolder and the exit statuses,
// so a change there has to be made here too.
constexpr const char* kRenderHelp =
    "Draws a model file (.zrf, binary or text form) as a PNG picture, in the model's own axes\n"
    "(Z up; --d3d for a file exported in Direct3D axes): the meshes in their materials' diffuse\n"
    "colours and bitmaps, lit by the model's lights (or by a key light of the view when it has\n"
    "none), over a ground grid whose step the caption gives, with a scale bar (in the parallel\n"
    "views), the axes, the attachment points and data tags as named markers and the lights and\n"
    "cameras as small named glyphs. Faces are culled as the model file asks: the back of a face\n"
    "whose mesh culls back faces and whose material is not two-sided is not drawn.\n"
    "\n"
    "The view frames the meshes (--frame-all: the lights, cameras and markers too) so that they\n"
    "fill 80% of the picture. front looks along +Y, back along -Y, left along +X, right along -X,\n"
    "top down the Z axis (X to the right, Y up), iso from the front-right-top corner.\n"
    "\n"
    "Bitmaps are found where export --copy-textures puts them: by the file name the model keeps,\n"
    "beside the model file, then in --texture-subfolder below it (default textures), then in\n"
    "--texture-root. A bitmap that is not found or cannot be read is named on stderr and its\n"
    "material's colour is drawn instead. The same model file and options give the same PNG bytes on every run and\n"
    "platform.\n"
    "\n"
    "A damaged file is refused with one message naming the byte offset and what was being read.\n"
    "The PNG replaces the file given with -o only once written in full.\n"
    "\n"
    "Exit status: 0 written, 1 the picture could not be written, 2 bad arguments or a model file\n"
    "that cannot be read.";

// Built on the first call and kept for the whole run, so the reference stays valid. The numbers
// are the values of render::View, which RunRender casts back after the parse.
const Choices& ViewChoices() {
  static const Choices choices = {
      {"front", int32_t(render::View::Front)}, {"back", int32_t(render::View::Back)},
      {"left", int32_t(render::View::Left)},   {"right", int32_t(render::View::Right)},
      {"top", int32_t(render::View::Top)},     {"iso", int32_t(render::View::Iso)},
  };
  return choices;
}

// "WxH" with both sides within the limits.
std::string ParseSize(const std::string& text, int& width, int& height) {
  // Returns this message for every kind of bad text and an empty string on success, so the caller
  // tests the result for being empty.
  const std::string wrong = "'" + text + "' is not WIDTHxHEIGHT in pixels, each " +
                            std::to_string(render::kMinPictureSide) + " to " + std::to_string(render::kMaxPictureSide);
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return wrong;
  long long sides[2];
  // "800x600" has its x at index 3 and splits into "800" and "600". In "800x600x2" the second part
  // is "600x2", which the digit test below refuses.
  const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    // At most five digits and nothing else, so no sign or space gets through and stoll can neither
    // throw nor overflow; the largest number it sees is 99999.
    if (parts[i].size() > 5 || parts[i].find_first_not_of("0123456789") != std::string::npos) return wrong;
    sides[i] = std::stoll(parts[i]);
    if (sides[i] < render::kMinPictureSide || sides[i] > render::kMaxPictureSide) return wrong;
  }
  // Written only after both sides have passed, so a refused size leaves the caller's values as
  // they were.
  width = int(sides[0]);
  height = int(sides[1]);
  return {};
}

// The model file's name with the extension .png.
std::string DefaultOutput(const std::string& model) {
  // The folder stays and only the last extension changes: "a/ship.zrf" gives "a/ship.png", and
  // "ship" gives "ship.png". A model named "ship.png" would give its own name, which the overwrite
  // check in RunRender refuses.
  std::filesystem::path path(model);
  path.replace_extension(".png");
  return path.string();
}

}  // namespace

int RunRender(int argc, char** argv) {
  CLI::App app("Draw a preview picture (PNG) of a model file.", "tarvold render");
  app.footer(kRenderHelp);
  PreviewRequest request;
  // References into the request, so what the options below fill in is what WritePreview receives.
  render::RenderOptions& options = request.options;
  render::ModelReading& reading = request.reading;
  // Set before the parse, so that --texture-subfolder replaces it and a run without the flag keeps
  // it.
  reading.textureSubfolder = "textures";
  int32_t view = int32_t(render::View::Iso), units = 0;
  std::string size;
  bool quiet = false;
  app.add_option("MODEL", request.model, "The model file to draw (binary or text form)")->required();
  app.add_option("-o,--output", request.output,
                 "The PNG file to write (default: the model file's name with the extension .png); - writes it "
                 "to the standard output");
  AddChoice(app, "--view", ViewChoices(), "front|back|left|right|top|iso", "The view (default iso)", view);
  app.add_option("--size", size, "The picture's size in pixels (default 800x600)")->type_name("WxH");
  app.add_flag("--frame-all", options.frameAll, "Frame the lights, cameras and markers too, not the meshes alone");
  app.add_flag("--wireframe", options.wireframe, "Draw the triangles' edges over the shaded meshes");
  app.add_flag("--normals", options.normals, "Draw each face corner's normal as a short line");
  app.add_flag("--perspective", options.perspective, "A perspective view instead of the parallel projection");
  app.add_flag("--d3d", reading.direct3D, "The file was exported in Direct3D axes (Y up)");
  app.add_flag("--world-space", reading.worldSpace, "The file's mesh vertices are in world space (exported so)");
  AddChoice(app, "--units", UnitChoices(), "UNIT",
            "The unit the file's lengths are in, for the grid and the scale bar: generic, inches, feet, "
            "centimeters, meters or miles (the file does not say; default generic)",
            units);
  app.add_option("--texture-subfolder", reading.textureSubfolder,
                 "The folder below the model file's folder that bitmaps are looked for in after the model's own "
                 "folder (default textures)")
      ->type_name("DIR");
  app.add_option("--texture-root", reading.textureRoot, "A folder that bitmaps are looked for in last")
      ->type_name("DIR");
  app.add_flag("-q,--quiet", quiet, "Print nothing on success (the notes on bitmaps are still shown)");
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;

  // Without --size the width and height that RenderOptions starts with remain.
  if (!size.empty()) {
    if (const std::string problem = ParseSize(size, options.width, options.height); !problem.empty()) {
      std::fprintf(stderr, "tarvold render: --size: %s\n", problem.c_str());
      return kExitUsage;
    }
  }
  options.view = render::View(view);
  options.unitName = UnitLabel(units);
  // The file name without its folders.
  options.title = std::filesystem::path(request.model).filename().string();
  if (request.output.empty()) request.output = DefaultOutput(request.model);
  std::error_code ec;
  // Compares the files themselves and not the spelling, so "./ship.png" and "ship.png", or a link
  // to the model, count as the same. When the output does not exist yet the call gives false, and
  // the error code keeps it from throwing. "-" is no file and is left out.
  if (request.output != "-" && std::filesystem::equivalent(request.model, request.output, ec)) {
    std::fprintf(stderr, "tarvold render: %s: the picture would overwrite the model file it is read from\n",
                 request.output.c_str());
    return kExitUsage;
  }

  std::vector<std::string> messages;
  const PreviewResult result = WritePreview(request, messages);
  // Printed whatever the result, since a picture that was written can still have notes on its
  // bitmaps. They go to stderr, which keeps them out of a PNG sent to the standard output.
  for (const std::string& m : messages) std::fprintf(stderr, "tarvold render: %s\n", m.c_str());
  // An unreadable model ends with the same status as a bad command line; only a written picture
  // goes on to the closing message.
  switch (result) {
    case PreviewResult::Unreadable:
      return kExitUsage;
    case PreviewResult::NotWritten:
      return kExitFailed;
    case PreviewResult::Written:
      break;
  }
  // With "-" the standard output carries the PNG itself, and a line of text would damage it.
  if (!quiet && request.output != "-")
    std::printf("Wrote %s (%dx%d, %s view)\n", request.output.c_str(), options.width, options.height,
                render::ViewName(options.view));
  return kExitOk;
}
