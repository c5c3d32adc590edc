// Emission directions, deposits and bounces, lights replaced by name, and
// gathering into a texel's hemisphere.
#include "bake/EnergyParticle.h"
#include "bake/EnergyParticleGene.h"
#include "bake/EntParam.h"
#include "bake/GeneOctree.h"
#include "bake/HemiSphere.h"
#include "bake/LightSource.h"
#include "bake/Lumivane.h"
#include "bake/RandomStream.h"
#include "bake/SubSurface.h"

#include "tests/bake/BakeTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using Ogre::Vector3;

namespace {

// Builds a light at the origin aimed down the negative y axis with range 100. The cone tests
// compare directions with NEGATIVE_UNIT_Y even though the aim vector here has length 2.
bake::LightSource light(float angleDegrees, int bounces = 4, float energy = 10)
{
    float range = 100;
    return bake::LightSource(energy, Vector3::ZERO, Vector3(0, -2, 0), Ogre::ColourValue::White, 100,
                             Ogre::Degree(angleDegrees), bounces, range);
}

} // namespace

TEST(BakeParticles, DepositsFollowTheDrawnNumber)
{
    bake::EntParam record;
    bake::SubSurface sub(0, nullptr, record);
    auto source = light(180);
    // ratio 0.5, energy 10, 4 bounces.
    struct Case {
        float r;
        float deposit;
        float kept;
        bool goesOn;
    } cases[] = {{0.7f, 2.5f, 7.5f, true}, {0.25f, 5.0f, 0.0f, false}, {0.5f, 2.5f, 7.5f, true}};
    for (const Case& c : cases) {
        // The surface is emptied before each case, so genes[0] holds that case's deposit alone.
        sub.destroyGens();
        bake::EnergyParticle p(&source, Vector3::UNIT_X, Vector3::ZERO, 10, 4);
        p.splitEnergyParticleGene(0.5f, &sub, c.r);
        ASSERT_EQ(sub.genes.size(), 1u) << c.r;
        EXPECT_FLOAT_EQ(sub.genes[0]->getEnergy(), c.deposit) << c.r;
        EXPECT_FLOAT_EQ(p.energy, c.kept) << c.r;
        EXPECT_EQ(p.isReflect(), c.goesOn) << c.r;
        // Whatever the draw, one split moves a fresh particle's bounce counter to 2.
        EXPECT_EQ(p.bounce, 2);
    }
    sub.destroyGens();
    // The last bounce leaves everything; no bounces at all deposits nothing.
    bake::EnergyParticle last(&source, Vector3::UNIT_X, Vector3::ZERO, 6, 4);
    // Puts the particle on its last bounce, equal to its limit of 4. There even a low draw of 0.1
    // must deposit all 6 and end the flight.
    last.bounce = 4;
    last.splitEnergyParticleGene(0.5f, &sub, 0.1f);
    EXPECT_FLOAT_EQ(sub.genes.back()->getEnergy(), 6.0f);
    EXPECT_FALSE(last.isReflect());
    sub.destroyGens();
    // Created with a limit of 0, so even a high draw of 0.9 leaves no gene and no reflection.
    bake::EnergyParticle none(&source, Vector3::UNIT_X, Vector3::ZERO, 6, 0);
    none.splitEnergyParticleGene(0.5f, &sub, 0.9f);
    EXPECT_TRUE(sub.genes.empty());
    EXPECT_FALSE(none.isReflect());
}

TEST(BakeParticles, DirectionsStayInsideTheCone)
{
    bake::RandomStream random(7);
    struct Case {
        float degrees;
    } cases[] = {{180}, {90}, {30}, {0.01f}};
    for (const Case& c : cases) {
        auto l = light(c.degrees);
        // Each direction's cosine with the axis must be at least cos(angle), less 1e-4 for
        // rounding. For 90 degrees the limit is about -0.0001, so no upward part beyond rounding
        // is allowed.
        const float limit = std::cos(Ogre::Degree(c.degrees).valueRadians()) - 1e-4f;
        bool below = false;
        for (int i = 0; i < 2000; ++i) {
            const Vector3 d = l.getDir(random);
            EXPECT_NEAR(d.length(), 1.0f, 1e-4f);
            EXPECT_GE(d.dotProduct(Vector3::NEGATIVE_UNIT_Y), limit) << c.degrees;
            // With the light aimed down, a direction above the horizontal can appear only for
            // cones wider than 90 degrees. For 180 degrees, 2000 draws must produce at least one.
            below = below || d.y > 0;
        }
        EXPECT_EQ(below, c.degrees > 90) << c.degrees;
    }
}

// A full-sphere light sends as many particles along an axis as along a
// diagonal: the share within 20 degrees of either is that of a uniform draw.
TEST(BakeParticles, DirectionsAreUniformOverTheSphere)
{
    bake::RandomStream random(11);
    auto l = light(180);
    const float cap = std::cos(Ogre::Degree(20).valueRadians());
    const Vector3 diagonal = Vector3(1, 1, 1).normalisedCopy();
    const int n = 20000;
    int axis = 0, corner = 0;
    for (int i = 0; i < n; ++i) {
        const Vector3 d = l.getDir(random);
        // The absolute value counts both ends of each axis, matching two opposite caps.
        axis += std::fabs(d.y) >= cap;
        corner += std::fabs(d.dotProduct(diagonal)) >= cap;
    }
    // Two caps of half-angle 20 degrees cover 1 - cos 20, about 0.060, of a uniform sphere. So
    // roughly 1206 of 20000 draws should fall near each axis, within 0.01, which is 200 draws.
    const double uniform = 1 - cap;
    EXPECT_NEAR(axis / double(n), uniform, 0.01);
    EXPECT_NEAR(corner / double(n), uniform, 0.01);
}

TEST(BakeParticles, LightsAreReplacedByNameAndKeptAcrossClears)
{
    bake_test::sample();
    bake::Lumivane baker(Ogre::ColourValue::White, 1.0f, bake_test::freshFolder("mesh"),
                         bake_test::freshFolder("maps"));
    baker.setRayKernel(bake_test::kernel());
    baker.createLightSource("lamp", 1, Vector3::ZERO, Vector3::UNIT_Y, Ogre::ColourValue::White, 10, Ogre::Degree(180),
                            3, 1);
    // This uses the same name as the first lamp, so it replaces it, and the returned light reports
    // 20 particles.
    bake::LightSource* second = baker.createLightSource("lamp", 2, Vector3::UNIT_X, Vector3::UNIT_Y,
                                                        Ogre::ColourValue::White, 20, Ogre::Degree(180), 3, 1);
    EXPECT_EQ(second->getNumOfParticle(), 20u);
    // Models and lights are cleared, yet the shine below still runs the lamp, so lights outlive
    // this call.
    baker.clearModelsAndLights();
    // Still shines: particle texts of the kept light, nothing to hit.
    bake_test::RecordingListener listener;
    baker.addBakeListener(&listener);
    baker.shineEnv();
    const auto texts = listener.texts();
    // There are six progress texts for the one remaining lamp. Twenty flights show that only the
    // replacing lamp flew, not both lamps' 10 plus 20.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "lamp lightsource ...start to radiate 20 lines.");
    EXPECT_EQ(texts[5], "lamp lightsource ...finish radiating lines.");
    EXPECT_EQ(baker.statistics().flights, 20u) << "each particle flies once and misses";
}

TEST(BakeGathering, HemisphereTakesNearDepositsArrivingIntoTheFront)
{
    bake::EntParam record;
    auto source = light(180);
    source.colour = Ogre::ColourValue(1, 0, 0);
    bake::EnergyParticle particle(&source, Vector3::NEGATIVE_UNIT_Y, Vector3::ZERO, 1, 4);
    // A floor at y = 0; texel at the origin gathers over radius 1.
    bake::GeneOctree tree(Ogre::AxisAlignedBox(-5, -1.5f, -5, 5, 1, 5), 0);
    tree.build(0.5f);
    std::vector<std::unique_ptr<bake::EnergyParticleGene>> genes;
    auto add = [&](const Vector3& at, const Vector3& dir) {
        genes.emplace_back(new bake::EnergyParticleGene(&particle, at, dir, 2));
        return tree.insert(genes.back().get());
    };
    EXPECT_TRUE(add({0.2f, 0, 0.1f}, {0, -1, 0}));  // counted
    EXPECT_TRUE(add({0.3f, 0, -0.2f}, {0.5f, -1, 0})); // counted
    EXPECT_TRUE(add({0.2f, 0, 0.1f}, {0, 1, 0}));   // arrived from below
    EXPECT_TRUE(add({2.0f, 0, 0}, {0, -1, 0}));     // too far
    EXPECT_FALSE(add({9.0f, 0, 0}, {0, -1, 0}));    // outside every octant
    const Vector3 n = Vector3::UNIT_Y;
    // The centre sits 1/20 above the floor and faces down (-n) with radius 1. Of the four stored
    // deposits, one lies 2 away and one travels upward, which leaves the two moving down into its
    // front.
    bake::HemiSphere h(Vector3::ZERO + n * (1.0f / 20), -n, 1.0f);
    tree.gather(h);
    // The expected 1.08 is written as two deposits of energy 2, each weighted by 0.27.
    EXPECT_FLOAT_EQ(h.getSumEnergy(), 2 * 0.27f * 2);
}

// The texel pass lays the tree out flat (empty subtrees left out) and scans
// deposits four at a time: every sum must equal the plain walk's to the bit.
TEST(BakeGathering, FlatTreeGivesThePlainWalksSumsExactly)
{
    auto source = light(180);
    bake::EnergyParticle particle(&source, Vector3::NEGATIVE_UNIT_Y, Vector3::ZERO, 1, 4);
    // A floor-like box (flat in y, enlarged as surfaces do) with deposits on and near it.
    bake::GeneOctree tree(Ogre::AxisAlignedBox(-150, -1.5f, -120, 150, 1, 120), 0);
    tree.build(15);
    bake::RandomStream random(7);
    std::vector<std::unique_ptr<bake::EnergyParticleGene>> genes;
    for (int i = 0; i < 20000; ++i) {
        const Vector3 at(random.symmetric() * 160, random.symmetric() * 1.2f, random.symmetric() * 130);
        Vector3 dir(random.symmetric(), random.symmetric() - 0.5f, random.symmetric());
        genes.emplace_back(new bake::EnergyParticleGene(&particle, at, dir, 0.1f + random.unit()));
        tree.insert(genes.back().get());
    }
    std::vector<float> plain;
    std::vector<Vector3> centres;
    // Centres reach 170 and 140, past the box, so the comparison also covers texels with nothing
    // around them.
    for (int i = 0; i < 2000; ++i) {
        centres.emplace_back(random.symmetric() * 170, 0.75f, random.symmetric() * 140);
        bake::HemiSphere h(centres.back(), Vector3::NEGATIVE_UNIT_Y, 15);
        tree.gather(h);
        plain.push_back(h.getSumEnergy());
    }
    // freeze is the layout step; every later gather must reproduce the sum recorded before it.
    tree.freeze();
    int lit = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        bake::HemiSphere h(centres[i], Vector3::NEGATIVE_UNIT_Y, 15);
        tree.gather(h);
        // This is an exact comparison with no tolerance. Adding the same deposits in another order
        // can shift the last bit of a float sum, and this check would catch that.
        ASSERT_EQ(h.getSumEnergy(), plain[i]) << "hemisphere " << i;
        lit += plain[i] > 0;
    }
    // Guards against a pass where nearly every sum is zero: more than half of the 2000 hemispheres
    // must have gathered energy.
    EXPECT_GT(lit, 1000);
    // A deposit added after the layout is still found.
    const Vector3 last(0.5f, 0, 0.5f);
    genes.emplace_back(new bake::EnergyParticleGene(&particle, last, Vector3::NEGATIVE_UNIT_Y, 1000));
    ASSERT_TRUE(tree.insert(genes.back().get()));
    bake::HemiSphere h(last + Vector3(0, 0.75f, 0), Vector3::NEGATIVE_UNIT_Y, 15);
    tree.gather(h);
    // The deposit of 1000 sits 0.75 straight below the centre. The bound of 270 uses the same 0.27
    // weight as the previous test.
    EXPECT_GT(h.getSumEnergy(), 1000 * 0.27f);
}
