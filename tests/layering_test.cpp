// layering_test.cpp -- each layer includes only the layers the build links it with, the
// simulation and support code stay above the platform seam, and nothing but the portable
// layer (and its own tests) reaches the layer's internal headers
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The source tree, found from this file's own path.
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path(); }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The layers, lowest first. A folder is a layer: every file beneath it is the layer's, and its
// files may include the folders below it listed beside it, which are the libraries it links
// (top-level CMakeLists.txt, app/CMakeLists.txt); the library of folder .../NAME/ is
// cinderwick_NAME.
struct Layer {
    std::string folder;
    std::vector<std::string> includes;
};

const std::vector<Layer>& Layers() {
    static const std::vector<Layer> layers = {
        {"platform/", {}},
        {"sim/state/", {"platform/"}},
        {"display/", {"sim/state/", "platform/"}},
        {"support/", {"display/", "sim/state/", "platform/"}},
        {"sim/stages/", {"support/", "sim/state/", "platform/"}},
        {"sim/frame/", {"sim/stages/", "support/", "display/", "sim/state/", "platform/"}},
        {"app/", {"sim/frame/", "sim/stages/", "support/", "display/", "sim/state/", "platform/"}},
        {"saver/",
         {"sim/frame/", "sim/stages/", "support/", "display/", "sim/state/", "platform/"}},
    };
    return layers;
}

// The layer whose folder holds a path from the root, or null. The folders lie apart
// (LayerFoldersLieApart), so at most one does.
const Layer* LayerOf(const std::string& relative) {
    for (const Layer& layer : Layers()) {
        if (relative.rfind(layer.folder, 0) == 0) return &layer;
    }
    return nullptr;
}

// Every source and header under the folders, as paths from the root.
std::vector<std::string> SourceFiles(std::initializer_list<const char*> areas) {
    std::vector<std::string> files;
    for (const char* area : areas) {
        if (!fs::is_directory(SourceRoot() / area)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / area)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            files.push_back(fs::relative(entry.path(), SourceRoot()).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every source and header of the layers' folders.
std::vector<std::string> LayerFiles() {
    return SourceFiles({"app", "display", "platform", "saver", "sim", "support"});
}

// The file an include directive names, as a path from the root: tried from the root, then
// (for quotes) beside the including file. Empty when it names no file of the tree.
std::string Resolve(const std::string& includer, const std::string& name, bool quoted) {
    std::vector<fs::path> candidates = {SourceRoot() / name};
    if (quoted) candidates.push_back(SourceRoot() / fs::path(includer).parent_path() / name);
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate))
            return fs::relative(candidate, SourceRoot()).generic_string();
    }
    return "";
}

// The header an include directive names and whether in quotes; false for any other line.
bool IncludeOf(const std::string& line, std::string* name, bool* quoted) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return false;
    *quoted = line[at] == '"';
    const size_t end = line.find(*quoted ? '"' : '>', at + 1);
    if (end == std::string::npos) return false;
    *name = line.substr(at + 1, end - at - 1);
    return true;
}

TEST(Layering, LayersAreListedLowestFirst) {
    std::set<std::string> below;
    for (const Layer& layer : Layers()) {
        for (const std::string& lower : layer.includes)
            EXPECT_TRUE(below.count(lower))
                << layer.folder << " includes " << lower << ", which is not below it";
        below.insert(layer.folder);
    }
}

TEST(Layering, LayerFoldersLieApart) {
    for (const Layer& outer : Layers()) {
        EXPECT_EQ(outer.folder.back(), '/') << outer.folder << " is not a folder";
        for (const Layer& inner : Layers()) {
            if (&inner == &outer) continue;
            EXPECT_NE(inner.folder.rfind(outer.folder, 0), 0u)
                << inner.folder << " lies inside " << outer.folder;
        }
    }
}

TEST(Layering, EveryFileLiesInALayerFolder) {
    const std::vector<std::string> files = LayerFiles();
    EXPECT_GT(files.size(), 80u);
    for (const std::string& file : files)
        EXPECT_NE(LayerOf(file), nullptr) << file << " lies in no layer's folder";
}

TEST(Layering, EachLayerIncludesOnlyItselfAndTheLayersItLinks) {
    int edges = 0;
    for (const std::string& file : LayerFiles()) {
        const Layer* owner = LayerOf(file);
        if (owner == nullptr) continue;  // reported by EveryFileLiesInALayerFolder
        std::ifstream in(SourceRoot() / file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::string name;
            bool quoted = false;
            if (!IncludeOf(line, &name, &quoted)) continue;
            const std::string target = Resolve(file, name, quoted);
            if (target.empty()) {
                // System and third-party headers; sim/ and support/ are held to the OS ban below.
                EXPECT_FALSE(quoted)
                    << file << ":" << number << ": names no file of the tree: " << line;
                continue;
            }
            const Layer* targetLayer = LayerOf(target);
            if (targetLayer == nullptr) {
                ADD_FAILURE() << file << ":" << number << ": " << target
                              << " is in no layer: " << line;
                continue;
            }
            ++edges;
            const std::string& included = targetLayer->folder;
            const bool allowed =
                included == owner->folder ||
                std::count(owner->includes.begin(), owner->includes.end(), included) > 0;
            EXPECT_TRUE(allowed) << file << ":" << number << ": " << owner->folder
                                 << " may not include " << included << ": " << line;
        }
    }
    EXPECT_GT(edges, 100);
}

// The words of a CMake call, from its name's opening parenthesis to the closing one.
std::vector<std::vector<std::string>> Calls(const std::string& text, const std::string& command) {
    std::vector<std::vector<std::string>> calls;
    for (size_t at = text.find(command + "("); at != std::string::npos;
         at = text.find(command + "(", at + 1)) {
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != ' ') continue;
        const size_t open = at + command.size() + 1;
        std::istringstream words(text.substr(open, text.find(')', open) - open));
        std::vector<std::string> call;
        for (std::string word; words >> word;) call.push_back(word);
        calls.push_back(call);
    }
    return calls;
}

// The folder of the layer a library of the build is, by its target name (cinderwick_NAME is
// the folder .../NAME/); the target itself when no folder of the table has that name.
std::string LayerOfTarget(const std::string& target) {
    if (target == "cinderwick_platform" || target == "cinderwick_cpu_cap" ||
        target == "cinderwick_whole_file")
        return "platform/";
    for (const Layer& layer : Layers()) {
        const std::string name = fs::path(layer.folder).parent_path().filename().string();
        if (target == "cinderwick_" + name) return layer.folder;
    }
    return target;
}

const Layer* FindLayer(const std::string& folder) {
    for (const Layer& layer : Layers())
        if (layer.folder == folder) return &layer;
    return nullptr;
}

// The table above is the build's graph: each core library's sources are its layer's files,
// and the libraries it links are the layers it may include; so are the shells'.
TEST(Layering, TheTableIsTheGraphTheBuildLinks) {
    std::map<std::string, std::set<std::string>> links;
    const std::string top = ReadFile(SourceRoot() / "CMakeLists.txt");
    for (const std::vector<std::string>& call : Calls(top, "cinder_core_library")) {
        ASSERT_GE(call.size(), 3u);
        const std::string layer = LayerOfTarget(call[0]);
        ASSERT_NE(FindLayer(layer), nullptr) << call[0] << " is no layer of the table";
        std::string part;
        for (size_t i = 1; i < call.size(); ++i) {
            if (call[i] == "SOURCES" || call[i] == "LINKS") {
                part = call[i];
            } else if (part == "SOURCES") {
                const Layer* owner = LayerOf(call[i]);
                EXPECT_TRUE(owner != nullptr && owner->folder == layer)
                    << call[i] << " is built into " << call[0] << " but is not a file of " << layer;
            } else if (part == "LINKS") {
                links[layer].insert(LayerOfTarget(call[i]));
            }
        }
    }
    // The two programs' shells: the program's and the screensaver's.
    for (const char* shell : {"app", "saver"}) {
        const std::string text = ReadFile(SourceRoot() / shell / "CMakeLists.txt");
        const std::string library = std::string("cinderwick_") + shell;
        for (const std::vector<std::string>& call : Calls(text, "target_link_libraries")) {
            if (call.size() < 2 || call[0] != library || call[1] != "PUBLIC") continue;
            for (size_t i = 2; i < call.size(); ++i)
                links[std::string(shell) + "/"].insert(LayerOfTarget(call[i]));
        }
    }
    EXPECT_EQ(links.size(), Layers().size() - 1)
        << "every layer but the platform is a library of the build";
    for (const auto& [layer, linked] : links) {
        const Layer* entry = FindLayer(layer);
        ASSERT_NE(entry, nullptr);
        const std::set<std::string> allowed(entry->includes.begin(), entry->includes.end());
        EXPECT_EQ(linked, allowed)
            << "the libraries that " << layer << " links, against the layers it may include";
    }
}

TEST(Layering, SimAndSupportReachTheOsOnlyThroughThePlatformHeader) {
    const char* forbidden[] = {"<windows.h>", "<ddraw.h>", "SDL",
                               "_WIN32",      "<imgui",    "platform/portable/"};
    int files = 0;
    for (const char* area : {"sim", "support"}) {
        const fs::path dir = SourceRoot() / area;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                const bool directive = line.find('#') != std::string::npos;
                for (const char* word : forbidden) {
                    if (directive && line.find(word) != std::string::npos)
                        ADD_FAILURE() << entry.path() << ":" << number << ": " << line;
                }
            }
        }
    }
    EXPECT_GT(files, 10);
}

// The portable layer's internal headers (those of its win32/ and host/ folders) are for its
// own sources, for what links cinderwick_platform_internal: platform_tests, x11_tests and
// the icon reader's fuzz target (and the replay of its inputs), and for the null host. No other
// file names one, by its path from the root or by its bare name.
TEST(Layering, NothingOutsideThePortableLayerIncludesItsInternals) {
    const char* internalFolders[] = {"platform/portable/win32/", "platform/portable/host/"};
    std::vector<std::string> names;
    for (const std::string& relative :
         SourceFiles({"platform/portable/win32", "platform/portable/host"}))
        if (fs::path(relative).extension() == ".h")
            names.push_back(fs::path(relative).filename().string());
    EXPECT_GT(names.size(), 5u);
    int files = 0;
    for (const std::string& relative : SourceFiles({"app", "bench", "display", "platform", "saver",
                                                    "sim", "support", "tests", "tools"})) {
        if (relative.rfind("platform/portable/", 0) == 0) continue;  // the layer itself
        const bool linksInternals = relative.rfind("tests/platform/", 0) == 0 ||
                                    relative.rfind("tests/x11/", 0) == 0 ||
                                    relative.rfind("tests/null_host/", 0) == 0 ||
                                    relative == "tests/fuzz/fuzz_icon_image.cpp";
        ++files;
        std::ifstream in(SourceRoot() / relative);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.find("#include") == std::string::npos) continue;
            if (linksInternals) continue;
            for (const char* folder : internalFolders) {
                if (line.find(folder) != std::string::npos)
                    ADD_FAILURE() << relative << ":" << number << ": " << line;
            }
            for (const std::string& name : names) {
                if (line.find("\"" + name + "\"") != std::string::npos)
                    ADD_FAILURE() << relative << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 50);
}

// The Win32 answers see their host only through its interface: of platform/portable/host/
// they include host.h alone, and no header of SDL, X11 or Dear ImGui, so that another host
// can take the desktop's place without a change to them. So do the other hosts, each a
// folder of its own: the tests' null host and the browser's canvas host share nothing of
// the desktop's.
TEST(Layering, TheWin32AnswersSeeTheHostOnlyThroughItsInterface) {
    const std::string hostFolder = "platform/portable/host/";
    const char* hostLibraries[] = {"SDL", "X11/", "imgui", "backends/"};
    const char* const folders[] = {
        "platform/portable/win32",   // the Win32 answers
        "tests/null_host",           // the tests' host: no display at all
        "platform/portable/canvas",  // the browser's host: html5.h and the page
    };
    for (const char* folder : folders)
        EXPECT_TRUE(fs::is_directory(SourceRoot() / folder)) << folder;
    int files = 0;
    for (const std::string& relative : SourceFiles({folders[0], folders[1], folders[2]})) {
        ++files;
        std::ifstream in(SourceRoot() / relative);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::string name;
            bool quoted = false;
            if (!IncludeOf(line, &name, &quoted)) continue;
            if (name.rfind(hostFolder, 0) == 0 && name != hostFolder + "host.h")
                ADD_FAILURE() << relative << ":" << number << ": of the host only host.h: " << line;
            for (const char* library : hostLibraries) {
                if (name.rfind(library, 0) == 0)
                    ADD_FAILURE() << relative << ":" << number
                                  << ": a header of the host's libraries: " << line;
            }
        }
    }
    EXPECT_GT(files, 20);
}

// The program's resources reach the portable layer through the module handle it is given,
// as Windows finds them in a module: no library of the layer links the generated resources,
// and none of its files looks them up behind the handle's back (a weak symbol).
TEST(Layering, TheLayerFindsResourcesOnlyThroughTheModuleItIsGiven) {
    const char* layerTargets[] = {"cinderwick_platform", "cinderwick_platform_win32",
                                  "cinderwick_desktop_host"};
    int calls = 0;
    for (const char* file : {"platform/CMakeLists.txt", "platform/portable/host/host.cmake"}) {
        const std::string text = ReadFile(SourceRoot() / file);
        for (const std::vector<std::string>& call : Calls(text, "target_link_libraries")) {
            if (call.empty() || std::find(std::begin(layerTargets), std::end(layerTargets),
                                          call[0]) == std::end(layerTargets))
                continue;
            ++calls;
            EXPECT_EQ(std::count(call.begin(), call.end(), "cinderwick_resources"), 0)
                << file << ": " << call[0];
        }
    }
    EXPECT_GE(calls, 3);
    for (const std::string& relative :
         SourceFiles({"platform/portable/win32", "platform/portable/host"})) {
        const std::string text = ReadFile(SourceRoot() / relative);
        EXPECT_EQ(text.find("__attribute__((weak))"), std::string::npos) << relative;
    }
}

// The test hooks are for the tests and the benchmarks: the program, the headless renderer and
// the resource tools reach the layer through its other public headers, and only the layer's
// own sources define the hooks.
TEST(Layering, OnlyTestsAndBenchmarksIncludeTheTestHooks) {
    int files = 0;
    for (const std::string& relative :
         SourceFiles({"app", "display", "platform", "sim", "support", "tools"})) {
        if (relative.rfind("platform/portable/", 0) == 0) continue;
        ++files;
        std::ifstream in(SourceRoot() / relative);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (line.find("#include") != std::string::npos &&
                line.find("test_hooks.h") != std::string::npos)
                ADD_FAILURE() << relative << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
