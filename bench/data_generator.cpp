/*
 * Writes benchmark folders of XML ship hull and component definition files whose text depends only
 * on the arguments. write_source_folder splits the entries over four files of each kind and seeds
 * one Dice with the entry count. The append helpers then draw every value from that same Dice in a
 * fixed order and append the entry's XML to the file text, which write_file stores. Changing the
 * order or number of draws in any helper changes every value after it. write_many_files_folder
 * does the same over many one-kind files. The cached_ functions write each folder once per process
 * into one shared temporary folder.
 */
#include "data_generator.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <stdexcept>
#include <utility>

namespace tolvex::bench {

namespace {

// Each kind's entries are spread over this many files.
constexpr int FILES_PER_KIND = 4;

// A small deterministic generator, so that every run writes the same files.
class Dice {
public:
    // The seed is multiplied by a fixed odd constant and offset by one, so seed 0 still starts
    // from a nonzero state of 1.
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next()
    {
        // 64-bit linear congruential step; unsigned arithmetic wraps modulo 2^64. Shifting out 33
        // bits returns only the top 31, so next() is below 2^31.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Returns a value from 0 to n-1 and needs n > 0, since the modulo divides by n. For example,
    // below(10) gives 0..9.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // Uses one draw per pick, whatever the array's length.
    template <std::size_t N> const char* pick(const std::array<const char*, N>& a) { return a[below(N)]; }

private:
    std::uint64_t state_;
};

constexpr std::array<const char*, 10> ROLES = {"Escort", "Frigate", "Destroyer", "Cruiser", "Carrier",
                                               "Freighter", "Explorer", "Miner", "Troopship", "Station"};
constexpr std::array<const char*, 12> SHIP_WORDS = {"Corvette", "Lancer", "Warden", "Pilgrim",
                                                    "Bastion",  "Heron",  "Talon",  "Meridian",
                                                    "Vigil",    "Quarry", "Drake",  "Halcyon"};
constexpr std::array<const char*, 10> WEAPON_WORDS = {"Pulse Laser", "Ion Cannon",   "Flak Battery",
                                                      "Torpedo Rack", "Rail Driver", "Plasma Lance",
                                                      "Shield Projector", "Sensor Array", "Tractor Beam",
                                                      "Point Defense"};
constexpr std::array<const char*, 6> CATEGORIES = {"Weapon", "Defense", "Sensor",
                                                   "Engine", "Utility", "Hangar"};

// Draws 1..max_hundredths hundredths and prints them with two decimals. For example, v=1234 gives
// "12.34" and v=5 gives "0.05", so max 40000 reaches "400.00".
std::string two_places(Dice& d, int max_hundredths)
{
    const int v = 1 + d.below(max_hundredths);
    return std::to_string(v / 100) + "." + std::to_string(v % 100 / 10) + std::to_string(v % 10);
}

void append_hull(std::string& out, Dice& d, int id)
{
    // Drawn before any other value of the hull, so nine hulls in ten get a Name; only a draw of 0
    // leaves it out.
    const bool has_name = d.below(10) != 0;
    out += "  <ShipHull>\n";
    out += "    <ShipHullId>" + std::to_string(id) + "</ShipHullId>\n";
    if (has_name)
        out += std::string("    <Name>") + d.pick(SHIP_WORDS) + " " + std::to_string(id) + "</Name>\n";
    out += std::string("    <Role>") + d.pick(ROLES) + "</Role>\n";
    out += std::string("    <ModelName>Models/Ships/") + d.pick(SHIP_WORDS) + std::to_string(d.below(9)) +
           "</ModelName>\n";
    // The ampersand is written as an entity so the text stays well-formed XML. For example, id
    // 1000 gives "30th".
    out += "    <Description>A hull of the " + std::to_string(id % 97) +
           "th line &amp; its variants.</Description>\n";
    out += "    <DisplaySize>" + std::to_string(6 + d.below(300)) + "</DisplaySize>\n";
    out += "    <ArmorRating>" + std::to_string(d.below(200)) + "</ArmorRating>\n";
    out += "    <Speed>" + two_places(d, 40000) + "</Speed>\n";
    out += "    <Crew>" + std::to_string(1 + d.below(900)) + "</Crew>\n";
    out += "    <ComponentBays>\n";
    // The bay count is drawn once, before the loop, giving 2 to 4 bays. Each X lies in -30..29.
    for (int b = 0, n = 2 + d.below(3); b < n; ++b)
        out += "      <Bay Type=\"" + std::string(d.pick(CATEGORIES)) + "\" Size=\"" +
               std::to_string(1 + d.below(4)) + "\" X=\"" + std::to_string(d.below(60) - 30) + "\" />\n";
    out += "    </ComponentBays>\n";
    out += "  </ShipHull>\n";
}

// Components: most are named, some have a comment after their id, some have
// neither and are listed by their id.
void append_component(std::string& out, Dice& d, int id)
{
    // The comment and the Name are exclusive: six in ten get a Name, three a comment, one neither.
    const int kind = d.below(10);  // 0..5 named, 6..8 comment, 9 nothing
    out += "  <ComponentDefinition>\n";
    out += "    <ComponentId>" + std::to_string(id) + "</ComponentId>\n";
    if (kind >= 6 && kind <= 8)
        out += std::string("    <!-- ") + d.pick(WEAPON_WORDS) + " Mk " + std::to_string(id % 7 + 1) + " -->\n";
    if (kind <= 5)
        out += std::string("    <Name>") + d.pick(WEAPON_WORDS) + " " + std::to_string(id) + "</Name>\n";
    out += std::string("    <Category>") + d.pick(CATEGORIES) + "</Category>\n";
    out += "    <Size>" + std::to_string(1 + d.below(20)) + "</Size>\n";
    out += "    <Stats>\n";
    out += "      <Damage>" + two_places(d, 50000) + "</Damage>\n";
    out += "      <Range>" + std::to_string(100 + d.below(5000)) + "</Range>\n";
    out += "      <EnergyUse>" + two_places(d, 3000) + "</EnergyUse>\n";
    out += "    </Stats>\n";
    out += "    <Visual>\n";
    out += std::string("      <ModelName>Models/Components/") + d.pick(CATEGORIES) + std::to_string(id % 50) +
           "</ModelName>\n";
    out += "      <BodyScaling>\n";
    out += "        <X>" + two_places(d, 600) + "</X>\n";
    // Seven components in eight get a Y scaling as well as X.
    if (d.below(8) != 0)
        out += "        <Y>" + two_places(d, 600) + "</Y>\n";
    out += "      </BodyScaling>\n";
    out += "    </Visual>\n";
    out += "  </ComponentDefinition>\n";
}

// The dense shape: every value is short and many sit in small elements of
// their own, some nested in one another; every component has a comment after
// its id, a quarter of them a name too. `nl` is the line end of the file.
void append_dense_hull(std::string& out, Dice& d, int id, const char* nl)
{
    // Formatted once and reused for both the id and the name.
    const std::string ids = std::to_string(id);
    out += std::string("\t<ShipHull>") + nl;
    out += "\t\t<ShipHullId>" + ids + "</ShipHullId>" + nl;
    if (d.below(10) != 0)
        out += std::string("\t\t<Name>") + d.pick(SHIP_WORDS) + " " + ids + "</Name>" + nl;
    out += std::string("\t\t<Role>") + d.pick(ROLES) + "</Role>" + nl;
    out += "\t\t<DisplaySize>" + std::to_string(6 + d.below(300)) + "</DisplaySize>" + nl;
    // Value and Max are independent draws, so V can be larger than Max.
    out += "\t\t<Hp><V>" + std::to_string(d.below(900)) + "</V><Max>" + std::to_string(d.below(900)) +
           "</Max></Hp>" + nl;
    out += "\t\t<Spd><V>" + two_places(d, 900) + "</V></Spd>" + nl;
    out += "\t\t<Crew>" + std::to_string(1 + d.below(900)) + "</Crew><Lvl>" + std::to_string(d.below(9)) +
           "</Lvl>" + nl;
    out += "\t\t<Cost><V>" + std::to_string(d.below(9000)) + "</V></Cost>" + nl;
    // All bays sit on this one line, with no line ends between them.
    out += "\t\t<Bays>";
    for (int b = 0, n = 2 + d.below(3); b < n; ++b)
        out += "<B>" + std::to_string(1 + d.below(4)) + "</B>";
    out += std::string("</Bays>") + nl;
    out += std::string("\t</ShipHull>") + nl;
}

void append_dense_component(std::string& out, Dice& d, int id, const char* nl)
{
    out += std::string("\t<ComponentDefinition>") + nl;
    out += "\t\t<ComponentId>" + std::to_string(id) + "</ComponentId>" + nl;
    // Every dense component gets the comment; the Name, with no id in it, follows for one in four
    // (a draw of 0 out of 4).
    out += std::string("\t\t<!-- ") + d.pick(WEAPON_WORDS) + " " + std::to_string(id % 7 + 1) + " -->" + nl;
    if (d.below(4) == 0)
        out += std::string("\t\t<Name>") + d.pick(WEAPON_WORDS) + "</Name>" + nl;
    out += std::string("\t\t<Cat>") + d.pick(CATEGORIES) + "</Cat>" + nl;
    out += "\t\t<Size>" + std::to_string(1 + d.below(20)) + "</Size><Tier>" + std::to_string(d.below(5)) +
           "</Tier>" + nl;
    out += "\t\t<Mass><V>" + two_places(d, 9000) + "</V></Mass>" + nl;
    out += "\t\t<Dmg><V>" + two_places(d, 9000) + "</V></Dmg><Rng><V>" + std::to_string(d.below(900)) +
           "</V></Rng>" + nl;
    out += "\t\t<Visual><BodyScaling><X>" + two_places(d, 600) + "</X>";
    if (d.below(8) != 0)
        out += "<Y>" + two_places(d, 600) + "</Y>";
    out += std::string("</BodyScaling></Visual>") + nl;
    out += std::string("\t</ComponentDefinition>") + nl;
}

// The mixed shape: every hull child holds text, three of them inside a
// value element of their own.
void append_mixed_hull(std::string& out, Dice& d, int id)
{
    const std::string ids = std::to_string(id);
    out += "  <ShipHull>\n";
    out += "    <ShipHullId>" + ids + "</ShipHullId>\n";
    if (d.below(10) != 0)
        out += std::string("    <Name>") + d.pick(SHIP_WORDS) + " " + ids + "</Name>\n";
    out += std::string("    <Role>") + d.pick(ROLES) + "</Role>\n";
    out += "    <DisplaySize>" + std::to_string(6 + d.below(300)) + "</DisplaySize>\n";
    out += "    <Hull><Value>" + std::to_string(d.below(9000)) + "</Value></Hull>\n";
    out += "    <ArmorRating>" + std::to_string(d.below(200)) + "</ArmorRating>\n";
    out += "    <Speed><Value>" + two_places(d, 900) + "</Value></Speed>\n";
    out += "    <Crew>" + std::to_string(1 + d.below(900)) + "</Crew>\n";
    // Half of the mixed hulls get a Cost element.
    if (d.below(2) != 0)
        out += "    <Cost><Value>" + std::to_string(d.below(9000)) + "</Value></Cost>\n";
    out += "  </ShipHull>\n";
}

void append_mixed_component(std::string& out, Dice& d, int id)
{
    out += "  <ComponentDefinition>\n";
    out += "    <ComponentId>" + std::to_string(id) + "</ComponentId>\n";
    out += std::string("    <!-- ") + d.pick(WEAPON_WORDS) + " " + std::to_string(id % 7 + 1) + " -->\n";
    if (d.below(4) == 0)
        out += std::string("    <Name>") + d.pick(WEAPON_WORDS) + "</Name>\n";
    out += std::string("    <Category>") + d.pick(CATEGORIES) + "</Category>\n";
    out += "    <Mass><Value>" + two_places(d, 9000) + "</Value></Mass>\n";
    out += "    <Range><Value>" + std::to_string(100 + d.below(5000)) + "</Value></Range>\n";
    out += "    <Visual>\n";
    out += std::string("      <ModelName>Models/Components/") + d.pick(CATEGORIES) + std::to_string(id % 50) +
           "</ModelName>\n";
    out += "      <BodyScaling><X>" + two_places(d, 600) + "</X>";
    if (d.below(8) != 0)
        out += "<Y>" + two_places(d, 600) + "</Y>";
    out += "</BodyScaling>\n";
    out += "    </Visual>\n";
    out += "  </ComponentDefinition>\n";
}

void write_file(const QString& path, const std::string& text)
{
    QFile f(path);
    // A failed open or a short write throws with the path. QFile writes the bytes as given, with
    // no line-end conversion.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

const char* shape_name(Shape shape)
{
    // Typical leaves the switch, so it and any value not listed return "typical".
    switch (shape) {
    case Shape::Dense:
        return "dense";
    case Shape::Mixed:
        return "mixed";
    case Shape::Typical:
        break;
    }
    return "typical";
}

SourceFolder write_source_folder(const std::string& parent, int entries, Shape shape)
{
    SourceFolder folder;
    const bool dense = shape == Shape::Dense;
    const bool mixed = shape == Shape::Mixed;
    // For example, 200 entries give "source_200" for Typical and "dense_200" for Dense.
    const QString name =
        QStringLiteral("%1_%2").arg(shape == Shape::Typical ? "source" : shape_name(shape)).arg(entries);
    QDir dir(QString::fromStdString(parent));
    // mkpath also succeeds when the folder already exists, and WriteOnly then replaces its files.
    // cd makes later filePath calls point inside the new folder.
    if (!dir.mkpath(name) || !dir.cd(name))
        throw std::runtime_error("cannot create the source folder in " + parent);
    folder.path = dir.path().toStdString();

    // Seeded with the entry count only, so the same entries and shape give the same bytes on every
    // run.
    Dice dice(static_cast<std::uint64_t>(entries));
    // Hulls get the lower half; an odd count gives components the extra one. For example, 7
    // entries give 3 hulls and 4 components.
    const int hulls = entries / 2;
    const int comps = entries - hulls;
    // Ids run on from hulls into components, so every id in the folder is unique and starts at
    // 1000.
    int next_id = 1000;
    for (int kind = 0; kind < 2; ++kind) {
        const int total = kind == 0 ? hulls : comps;
        for (int f = 0; f < FILES_PER_KIND; ++f) {
            // The remainder goes to the first files: for example, total 10 gives counts 3, 3, 2
            // and 2.
            const int count = total / FILES_PER_KIND + (f < total % FILES_PER_KIND ? 1 : 0);
            // Dense files 2 and 4 of each kind end their lines with CR LF.
            const char* nl = dense && f % 2 == 1 ? "\r\n" : "\n";
            std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + nl +
                               "<!-- Generated data file for benchmarks. -->" + nl;
            text += std::string(kind == 0 ? "<ShipHullList" : "<ComponentDefinitionList") +
                    (mixed ? " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" : ">") + nl;
            for (int i = 0; i < count; ++i) {
                // Section comments appear every 50 entries, in typical files only, and always end
                // with "\n".
                if (i % 50 == 0 && shape == Shape::Typical)
                    text += "  <!-- Section " + std::to_string(i / 50 + 1) + " -->\n";
                // Mixed is tested before dense, and only one flag can be set at a time since both
                // come from the single shape.
                if (kind == 0 && mixed)
                    append_mixed_hull(text, dice, next_id++);
                else if (kind == 0)
                    dense ? append_dense_hull(text, dice, next_id++, nl) : append_hull(text, dice, next_id++);
                else if (mixed)
                    append_mixed_component(text, dice, next_id++);
                else
                    dense ? append_dense_component(text, dice, next_id++, nl)
                          : append_component(text, dice, next_id++);
            }
            text += std::string(kind == 0 ? "</ShipHullList>" : "</ComponentDefinitionList>") + nl;

            // Files are numbered 1 to 4, and paths are pushed in that order, which is also their
            // name order.
            const QString file = kind == 0 ? QStringLiteral("ShipHulls_Part%1.xml").arg(f + 1)
                                           : QStringLiteral("ComponentDefinitions_Part%1.xml").arg(f + 1);
            write_file(dir.filePath(file), text);
            (kind == 0 ? folder.hull_files : folder.comp_files).push_back(dir.filePath(file).toStdString());
            // The string is written unchanged, so its size is the file's size on disk.
            folder.bytes += static_cast<std::int64_t>(text.size());
        }
    }
    return folder;
}

SourceFolder write_many_files_folder(const std::string& parent, int files, int entries_per_file, int empty)
{
    SourceFolder folder;
    const QString name = QStringLiteral("many_%1_%2").arg(files).arg(empty);
    QDir dir(QString::fromStdString(parent));
    if (!dir.mkpath(name) || !dir.cd(name))
        throw std::runtime_error("cannot create the source folder in " + parent);
    folder.path = dir.path().toStdString();

    // Seeded by the file count alone; entries_per_file and empty do not change the drawn values.
    Dice dice(static_cast<std::uint64_t>(files));
    int next_id = 1000;
    // Captures dir and folder by reference, so every written file is recorded in the given list
    // and counted in bytes.
    const auto add = [&](const QString& file, const std::string& text, std::vector<std::string>& list) {
        write_file(dir.filePath(file), text);
        list.push_back(dir.filePath(file).toStdString());
        folder.bytes += static_cast<std::int64_t>(text.size());
    };
    for (int f = 0; f < files; ++f) {
        // Even files hold hulls and odd ones components: for example, 5 files give 3 hull files
        // and 2 component files.
        const bool hull = f % 2 == 0;
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        text += hull ? "<ShipHullList>\n" : "<ComponentDefinitionList>\n";
        for (int i = 0; i < entries_per_file; ++i) {
            if (hull)
                append_hull(text, dice, next_id++);
            else
                append_component(text, dice, next_id++);
        }
        text += hull ? "</ShipHullList>\n" : "</ComponentDefinitionList>\n";
        // Zero-padded to five digits so that name order matches number order: f=7 becomes "00007".
        const QString number = QStringLiteral("%1").arg(f, 5, 10, QLatin1Char('0'));
        if (hull)
            add(QStringLiteral("ShipHulls_%1.xml").arg(number), text, folder.hull_files);
        else
            add(QStringLiteral("ComponentDefinitions_%1.xml").arg(number), text, folder.comp_files);
    }
    // Empty files are appended to hull_files after all regular ones. They carry no XML
    // declaration, only a root element with a comment, and use no Dice draws.
    for (int f = 0; f < empty; ++f)
        add(QStringLiteral("ShipHulls_Empty%1.xml").arg(f, 5, 10, QLatin1Char('0')),
            "<ShipHullList>\n  <!-- nothing for this mod yet -->\n</ShipHullList>\n", folder.hull_files);
    return folder;
}

namespace {

std::string scratch_path()
{
    // Created on the first call and shared by both caches. QTemporaryDir removes it, with its
    // contents, when the static is destroyed at process exit.
    static QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("no temporary folder");
    return scratch.path().toStdString();
}

} // namespace

const SourceFolder& cached_source_folder(int entries, Shape shape)
{
    // Entries are never removed, and std::map nodes do not move on insert, so the returned
    // references stay valid for the whole process.
    static std::map<std::pair<int, Shape>, SourceFolder> folders;
    const auto key = std::make_pair(entries, shape);
    auto it = folders.find(key);
    if (it == folders.end())
        it = folders.emplace(key, write_source_folder(scratch_path(), entries, shape)).first;
    return it->second;
}

const SourceFolder& cached_many_files_folder(int files)
{
    static std::map<int, SourceFolder> folders;
    auto it = folders.find(files);
    // Every cached many-files folder has one entry per file and no empty files.
    if (it == folders.end())
        it = folders.emplace(files, write_many_files_folder(scratch_path(), files, 1)).first;
    return it->second;
}

} // namespace tolvex::bench
