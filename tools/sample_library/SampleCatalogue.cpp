/*
 * Defines the sample library's content in code. folders() gives the category tree, models() builds
 * each furniture piece with ModelGeometry and pairs it with its materials, and pictures() lists
 * the wallpaper and floor textures. A model's geometry refers to its materials by index, so
 * material i in the Model's list is the one its box and frustum calls pass as i. Each builder ends
 * with settle(), so every model stands on y = 0 centred on x and z wherever its boxes were placed.
 */
#include "tools/sample_library/SampleCatalogue.h"

namespace sample_catalogue {

namespace {

// Base and accent colour pairs shared by furniture and floors, so oak and walnut look the same in
// both.
const QColor kOak(196, 154, 108), kOakDark(150, 108, 70);
const QColor kWalnut(110, 72, 48), kWalnutDark(72, 46, 30);
const QColor kWhite(236, 233, 226), kWhiteShade(214, 208, 198);

// dark selects the walnut pair, otherwise oak; the texture kind is always "wood".
Material wood(const std::string& suffix, bool dark)
{
    return dark ? Material{suffix, "wood", kWalnut, kWalnutDark} : Material{suffix, "wood", kOak, kOakDark};
}

// Four square legs of side s under a top from (x0, z0) to (x1, z1), inset by `in`.
void legs(ModelGeometry& g, int m, float x0, float z0, float x1, float z1, float height, float s, float in)
{
    // One leg starts in from the near edge and the other ends in from the far edge. For a top from
    // −0.6 to 0.6 with in 0.03 and s 0.05, the legs span x −0.57 to −0.52 and 0.52 to 0.57.
    for (float x : {x0 + in, x1 - in - s})
        for (float z : {z0 + in, z1 - in - s})
            g.box(m, x, 0, z, x + s, height, z + s);
}

// Material 0 covers the upholstered body and material 1 the legs. d is half the depth, and the
// base starts at 0.12, where the legs end.
ModelGeometry sofa(float width)
{
    ModelGeometry g;
    const float w = width / 2, d = 0.45f;
    g.box(0, -w, 0.12f, -d, w, 0.42f, d);                   // base
    g.box(0, -w, 0.42f, -d, w, 0.9f, -d + 0.2f);            // back
    g.box(0, -w, 0.42f, -d + 0.2f, -w + 0.15f, 0.66f, d);   // arms
    g.box(0, w - 0.15f, 0.42f, -d + 0.2f, w, 0.66f, d);
    const float inner = width - 0.3f;
    // Widths over 1.2 m get three seat and back cushions, otherwise one. A width of 2.0 gives
    // inner = 1.7, so each cushion slot is about 0.567 m wide.
    const int seats = width > 1.2f ? 3 : 1;
    for (int i = 0; i < seats; ++i) {
        // The 0.01 inset on both sides leaves a 0.02 m gap between neighbouring cushions. For the
        // first of three on a 2 m sofa, a = −0.84 and b ≈ −0.293.
        const float a = -w + 0.15f + inner * static_cast<float>(i) / seats + 0.01f;
        const float b = -w + 0.15f + inner * static_cast<float>(i + 1) / seats - 0.01f;
        g.box(0, a, 0.42f, -d + 0.2f, b, 0.52f, d - 0.02f);          // seat cushion
        g.box(0, a, 0.52f, -d + 0.2f, b, 0.82f, -d + 0.34f);         // back cushion
    }
    legs(g, 1, -w, -d, w, d, 0.12f, 0.06f, 0.04f);
    g.settle();
    return g;
}

// A top, a lower shelf and four legs, all in material 0.
ModelGeometry coffeeTable()
{
    ModelGeometry g;
    g.box(0, -0.6f, 0.36f, -0.3f, 0.6f, 0.42f, 0.3f);
    g.box(0, -0.54f, 0.1f, -0.24f, 0.54f, 0.13f, 0.24f);
    legs(g, 0, -0.6f, -0.3f, 0.6f, 0.3f, 0.36f, 0.05f, 0.03f);
    g.settle();
    return g;
}

// Material 0 is the body, material 1 the drawer fronts, and material 2 the handles and legs.
ModelGeometry tvStand()
{
    ModelGeometry g;
    g.box(0, -0.9f, 0.1f, -0.22f, 0.9f, 0.5f, 0.22f);
    for (int i = 0; i < 3; ++i) {
        // A step of 0.5933 with fronts 0.57 wide leaves about 0.023 m between fronts. The third
        // front ends near x 0.877, inside the body's 0.9.
        const float x = -0.88f + 0.5933f * static_cast<float>(i);
        g.box(1, x, 0.13f, 0.22f, x + 0.57f, 0.47f, 0.24f); // drawer fronts
        g.box(2, x + 0.22f, 0.28f, 0.24f, x + 0.35f, 0.31f, 0.27f); // handles
    }
    legs(g, 2, -0.9f, -0.22f, 0.9f, 0.22f, 0.1f, 0.04f, 0.05f);
    g.settle();
    return g;
}

// Material 0 is the frame, headboard and legs, material 1 the mattress, and material 2 the pillows
// and blanket.
ModelGeometry bed()
{
    ModelGeometry g;
    g.box(0, -0.8f, 0.1f, -1.05f, 0.8f, 0.35f, 1.05f);        // frame
    g.box(1, -0.77f, 0.35f, -1.0f, 0.77f, 0.55f, 1.02f);      // mattress
    g.box(0, -0.8f, 0.1f, -1.12f, 0.8f, 1.1f, -1.05f);        // headboard
    g.box(2, -0.7f, 0.55f, -0.98f, -0.1f, 0.67f, -0.62f);     // pillows
    g.box(2, 0.1f, 0.55f, -0.98f, 0.7f, 0.67f, -0.62f);
    g.box(2, -0.78f, 0.55f, -0.2f, 0.78f, 0.6f, 1.03f);       // blanket
    legs(g, 0, -0.8f, -1.05f, 0.8f, 1.05f, 0.1f, 0.07f, 0.02f);
    g.settle();
    return g;
}

// The two drawer fronts in material 1 stand 0.015 m proud of the body's front at z 0.22, and the
// handles in material 2 stand a further 0.025 m out.
ModelGeometry nightstand()
{
    ModelGeometry g;
    g.box(0, -0.25f, 0.08f, -0.22f, 0.25f, 0.55f, 0.22f);
    g.box(1, -0.23f, 0.33f, 0.22f, 0.23f, 0.53f, 0.235f);
    g.box(1, -0.23f, 0.1f, 0.22f, 0.23f, 0.31f, 0.235f);
    g.box(2, -0.04f, 0.42f, 0.235f, 0.04f, 0.44f, 0.26f);
    g.box(2, -0.04f, 0.19f, 0.235f, 0.04f, 0.21f, 0.26f);
    legs(g, 0, -0.25f, -0.22f, 0.25f, 0.22f, 0.08f, 0.04f, 0.02f);
    g.settle();
    return g;
}

ModelGeometry wardrobe()
{
    ModelGeometry g;
    g.box(0, -0.8f, 0.05f, -0.3f, 0.8f, 2.1f, 0.3f);
    g.box(0, -0.78f, 0.0f, -0.28f, 0.78f, 0.05f, 0.28f);
    for (int i = 0; i < 3; ++i) {
        const float x = -0.79f + 0.5267f * static_cast<float>(i);
        g.box(1, x, 0.08f, 0.3f, x + 0.515f, 2.07f, 0.315f);
        // The third door's handle sits near its left edge and the other two near their right
        // edges.
        const float hx = i == 2 ? x + 0.05f : x + 0.44f;
        g.box(2, hx, 0.9f, 0.315f, hx + 0.025f, 1.3f, 0.34f);
    }
    g.settle();
    return g;
}

ModelGeometry diningTable()
{
    ModelGeometry g;
    g.box(0, -0.8f, 0.71f, -0.45f, 0.8f, 0.75f, 0.45f);
    g.box(0, -0.74f, 0.62f, -0.39f, 0.74f, 0.71f, 0.39f); // apron
    legs(g, 0, -0.8f, -0.45f, 0.8f, 0.45f, 0.71f, 0.07f, 0.05f);
    g.settle();
    return g;
}

// Material 1 covers the seat and back panel, and material 0 the legs and back posts.
ModelGeometry diningChair()
{
    ModelGeometry g;
    g.box(1, -0.22f, 0.43f, -0.22f, 0.22f, 0.48f, 0.22f);  // seat
    legs(g, 0, -0.22f, -0.22f, 0.22f, 0.22f, 0.43f, 0.04f, 0.01f);
    g.box(0, -0.21f, 0.48f, -0.22f, -0.17f, 0.95f, -0.18f); // back posts
    g.box(0, 0.17f, 0.48f, -0.22f, 0.21f, 0.95f, -0.18f);
    g.box(1, -0.17f, 0.62f, -0.22f, 0.17f, 0.92f, -0.19f);  // back panel
    g.settle();
    return g;
}

// The drawer block stands on the right, and a side panel carries the top on the left. The three
// drawers start at y 0.03, 0.26 and 0.49 and are each 0.21 high.
ModelGeometry desk()
{
    ModelGeometry g;
    g.box(0, -0.6f, 0.72f, -0.3f, 0.6f, 0.76f, 0.3f);
    g.box(0, 0.2f, 0.0f, -0.28f, 0.58f, 0.72f, 0.28f);       // drawer block
    for (int i = 0; i < 3; ++i) {
        const float y = 0.03f + 0.23f * static_cast<float>(i);
        g.box(1, 0.22f, y, 0.28f, 0.56f, y + 0.21f, 0.295f);
        g.box(2, 0.34f, y + 0.1f, 0.295f, 0.44f, y + 0.12f, 0.32f);
    }
    g.box(0, -0.58f, 0.0f, -0.28f, -0.54f, 0.72f, 0.28f);    // side panel
    g.box(0, -0.54f, 0.4f, -0.28f, 0.2f, 0.72f, -0.26f);     // modesty panel
    g.settle();
    return g;
}

ModelGeometry bookshelf()
{
    ModelGeometry g;
    const float w = 0.45f, d = 0.15f;
    g.box(0, -w, 0, -d, -w + 0.03f, 1.8f, d);
    g.box(0, w - 0.03f, 0, -d, w, 1.8f, d);
    g.box(0, -w, 0, -d, w, 1.8f, -d + 0.01f); // back
    // Six shelf boards 0.03 thick. Books stand on the boards at 0.36, 0.72 and 1.08.
    const float levels[] = {0.0f, 0.36f, 0.72f, 1.08f, 1.44f, 1.77f};
    for (float y : levels)
        g.box(0, -w + 0.03f, y, -d, w - 0.03f, y + 0.03f, d);
    // Books on three shelves, heights varying.
    const float heights[] = {0.24f, 0.28f, 0.22f, 0.26f, 0.3f, 0.2f, 0.27f, 0.23f};
    for (int shelf = 0; shelf < 3; ++shelf) {
        float x = -w + 0.05f + 0.04f * static_cast<float>(shelf);
        // A shelf stops after eight books or once x passes w − 0.12, so the books stay inside the
        // right side panel. Book thickness cycles through 0.035, 0.045 and 0.055.
        for (int b = 0; b < 8 && x < w - 0.12f; ++b) {
            const float t = 0.035f + 0.01f * static_cast<float>((b + shelf) % 3);
            const float y = levels[shelf + 1] + 0.03f;
            // Books alternate between materials 1 and 2. The height index is shifted by three per
            // shelf, so no two shelves repeat the same pattern.
            g.box(1 + (b + shelf) % 2, x, y, -d + 0.03f, x + t, y + heights[(b + shelf * 3) % 8], d - 0.02f);
            x += t + 0.005f;
        }
    }
    g.settle();
    return g;
}

// A round base, a thin pole and a shade in material 1. The shade starts at 1.3 m, below the pole's
// top at 1.38 m, so the two overlap.
ModelGeometry floorLamp()
{
    ModelGeometry g;
    g.frustum(0, 0, 0, 0, 0.16f, 0.14f, 0.03f, 24);
    g.frustum(0, 0, 0.03f, 0, 0.015f, 0.015f, 1.35f, 12);
    g.frustum(1, 0, 1.3f, 0, 0.24f, 0.15f, 0.3f, 28);
    g.settle();
    return g;
}

} // namespace

// Each entry is id, name and parent. Only 1001 has a parent, folder 1. The ids match the folder
// numbers used by models, pictures and kFlatFolder.
std::vector<Folder> folders()
{
    return {{1, "客厅家具", 0},  {1001, "沙发", 1}, {2, "卧室家具", 0}, {3, "餐厅家具", 0},
            {4, "书房家具", 0},  {5, "灯具", 0},    {6, "墙纸", 0},     {7, "地板", 0},
            {10001, "户型", 0}, {11001, "样板间", 0}, {24999, "其它", 0}};
}

std::vector<Model> models()
{
    const Material fabricGrey{"fabric", "fabric", QColor(120, 132, 150), QColor(86, 96, 112)};
    const Material fabricSand{"fabric", "fabric", QColor(196, 170, 130), QColor(160, 134, 98)};
    const Material metal{"metal", "metal", QColor(150, 150, 155), QColor(110, 110, 115)};
    const Material metalDark{"metal", "metal", QColor(60, 60, 64), QColor(40, 40, 44)};
    std::vector<Model> out;
    // The material order follows sofa(): material 0 is the fabric and material 1 the legs.
    out.push_back({"sofa3", "三人沙发", 1001, {fabricGrey, wood("legs", true)}, sofa(2.0f)});
    out.push_back({"sofa1", "单人沙发", 1001, {fabricSand, wood("legs", true)}, sofa(0.95f)});
    out.push_back({"coffeetable", "茶几", 1, {wood("wood", false)}, coffeeTable()});
    out.push_back({"tvstand", "电视柜", 1,
                   {Material{"body", "linen", kWhite, kWhiteShade}, wood("front", true), metalDark}, tvStand()});
    out.push_back({"bed", "双人床", 2,
                   {wood("wood", false), Material{"mattress", "linen", kWhite, kWhiteShade},
                    Material{"bedding", "fabric", QColor(150, 170, 190), QColor(120, 140, 165)}},
                   bed()});
    out.push_back({"nightstand", "床头柜", 2, {wood("wood", false), Material{"front", "linen", kWhite, kWhiteShade}, metal},
                   nightstand()});
    out.push_back({"wardrobe", "衣柜", 2, {wood("body", true), wood("doors", false), metal}, wardrobe()});
    out.push_back({"diningtable", "餐桌", 3, {wood("wood", true)}, diningTable()});
    out.push_back({"diningchair", "餐椅", 3,
                   {wood("wood", true), Material{"seat", "fabric", QColor(170, 60, 50), QColor(130, 40, 36)}},
                   diningChair()});
    out.push_back({"desk", "书桌", 4, {wood("wood", false), Material{"front", "linen", kWhite, kWhiteShade}, metalDark},
                   desk()});
    out.push_back({"bookshelf", "书架", 4,
                   {wood("wood", true), Material{"books", "linen", QColor(60, 90, 140), QColor(40, 60, 100)},
                    Material{"covers", "linen", QColor(170, 120, 60), QColor(130, 80, 40)}},
                   bookshelf()});
    out.push_back({"floorlamp", "落地灯", 5,
                   {metalDark, Material{"shade", "linen", QColor(240, 226, 190), QColor(220, 200, 160)}}, floorLamp()});
    return out;
}

// Folder 6 holds wallpapers and folder 7 floors; addPictures counts them by that number. The
// texture field is the kind handed to sample_textures::make.
std::vector<Picture> pictures()
{
    return {
        {"wall_stripes", "条纹墙纸", 6, "stripes", QColor(226, 218, 200), QColor(170, 150, 120)},
        {"wall_damask", "菱花墙纸", 6, "damask", QColor(200, 214, 206), QColor(150, 172, 160)},
        {"wall_checks", "格纹墙纸", 6, "checks", QColor(232, 226, 214), QColor(150, 90, 80)},
        {"wall_leaves", "叶纹墙纸", 6, "leaves", QColor(236, 232, 220), QColor(120, 160, 110)},
        {"wall_linen", "亚麻墙纸", 6, "linen", QColor(214, 204, 186), QColor(186, 172, 150)},
        {"wall_dots", "圆点墙纸", 6, "dots", QColor(212, 224, 238), QColor(250, 250, 252)},
        {"floor_oak", "橡木地板", 7, "plank", kOak, kOakDark},
        {"floor_walnut", "胡桃木地板", 7, "plank", kWalnut, kWalnutDark},
        {"floor_parquet", "拼花地板", 7, "parquet", QColor(180, 130, 84), QColor(120, 80, 48)},
        {"floor_tiles", "米色瓷砖", 7, "tiles", QColor(226, 216, 196), QColor(170, 164, 150)},
        {"floor_marble", "白色大理石", 7, "marble", QColor(234, 234, 230), QColor(120, 124, 130)},
        {"floor_carpet", "灰色地毯", 7, "carpet", QColor(130, 128, 124), QColor(96, 94, 92)},
    };
}

} // namespace sample_catalogue
