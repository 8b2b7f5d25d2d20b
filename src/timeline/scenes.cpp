// The film: nine scenes, each with its end, what it draws (plain sky, runway, terrain,
// cloud sky, fighter, bomber), its start values and its timed phases (rates per ms, degrees
// per ms for rotations). Aircraft axes: +x nose, +y up, +z right wing tip, so a rotation
// about x banks, about y turns and about z pitches.
#include "contract/film_length.h"
#include "core/frame_log.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "timeline/effects.h"
#include "timeline/script.h"
#include "timeline/timeline.h"

namespace {

// Scene 1's set-up also starts the run; the run's clock starts last.
void resetCountersAndStartRunClock() {
    // Both contrails start with their puffs 3 units apart (0, 3, 6, ...); advancePuffs later adds
    // the same distance to each, so the spacing holds.
    for (int i = 0; i < kContrailPuffs; ++i) {
        drakenContrailParticles[i] = float(3 * i);
        tu95ContrailParticles[i] = float(3 * i);
    }
    dozarFrameCount = 0;
    takeoffSpeed = 0.3f;
    setGroundLight();
    // runTime counts from here, so every phase bound below is run time measured from scene 1's
    // set-up tick.
    runStartTime = elapsedMilliseconds();
    frameLogRunStarted();
}

// The take-off roll, the one accelerated motion: the ground speed grows by 0.00035 per ms
// and moves the runway by speed / 21 per ms.
void takeoffRoll() {
    const double step = timeStep;
    // From the start value 0.3 with a 5 ms step: speed = 0.3 + 0.00175 = 0.30175, and the runway
    // moves 0.30175 / 21 * 5, about 0.0718 units.
    const double speed = double(takeoffSpeed) + 0.00035 * step;
    takeoffSpeed = float(speed);
    const double oneTwentyFirst = 0.0476190485;  // 1/21 in single precision
    sceneryPos[0] = float(double(sceneryPos[0]) - speed * oneTwentyFirst * step);
}

// Aliases of single components, so a phase's rate or assignment can name one axis; index 0 is x, 1
// is y and 2 is z, as in the setXyz calls.
float* const camRotX = &cameraRot[0];
float* const camRotY = &cameraRot[1];
float* const camRotZ = &cameraRot[2];
float* const camPosX = &cameraPos[0];
float* const camPosZ = &cameraPos[2];
float* const groundX = &sceneryPos[0];
float* const groundY = &sceneryPos[1];
float* const groundZ = &sceneryPos[2];
float* const groundRotX = &sceneryRot[0];
float* const groundRotY = &sceneryRot[1];
float* const fighterX = &drakenPos[0];
float* const fighterY = &drakenPos[1];
float* const fighterZ = &drakenPos[2];
float* const fighterBank = &drakenRot[0];
float* const fighterPitch = &drakenRot[2];
float* const bomberX = &tu95Pos[0];
float* const bomberZ = &tu95Pos[2];
float* const bomberBank = &tu95Rot[0];
float* const bomberTurn = &tu95Rot[1];
float* const bomberPitch = &tu95Rot[2];

const Assignment gearDown = setFlag(&drakenGearDown, 1);
const Assignment gearUp = setFlag(&drakenGearDown, 0);
const Assignment flameOn = setFlag(&drakenFlameOn, 1);
const Assignment flameOff = setFlag(&drakenFlameOn, 0);
const Assignment contrailOn = setFlag(&drakenContrailOn, 1);
const Assignment contrailOff = setFlag(&drakenContrailOn, 0);
const Assignment cloudsReset = setValue(&cloudOffset, 0);
const Assignment propellersReset = setValue(&tu95PropellerAngle, 0);

// The cloud scenes' drift routines, per scene.
const std::vector<void (*)()> bomberAndClouds = {advanceTu95Effects, advanceCloudOffset};
// Of these lists, bomberAlone and bomberTurnsAway use the first, fighterCrosses this one, and the
// four scenes with both aircraft the last; takeoff and lowFlight drift nothing.
const std::vector<void (*)()> cloudsAndFighter = {advanceCloudOffset, advanceDrakenContrail};
const std::vector<void (*)()> allDrift = {advanceTu95Effects, advanceCloudOffset, advanceDrakenContrail};

// Draws the plain sky, runway and fighter once set up. The roll's phase has no lower bound, so it
// also runs at t near 0 on the set-up tick; by 7500 ms the speed is 0.3 + 0.00035 * 7500 = 2.925,
// about 0.139 runway units per ms, near the 0.13 the later phases use. Phase 5 turns camRotY from
// -30 by 0.06 * 2000 = 120 to 90.
const SceneScript takeoff = {
    kSceneEndMs[0],
    {kWhenReady, kWhenReady, kNever, kNever, kWhenReady, kNever},
    {setXyz(cameraPos, 0, 0, -16), setXyz(cameraRot, 24, -30, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 980, -0.3f, 0), setXyz(drakenRot, 0, 0, 0), setXyz(drakenPos, 0, 0, 0), gearDown, flameOn,
     contrailOff, setFlag(&terrainSet, 1)},
    resetCountersAndStartRunClock,
    {
        {kNoLowerBound, 7500, {}, {}, takeoffRoll},
        {7500, 9500, {}, {{fighterPitch, +0.0021}, {groundX, -0.13}}, nullptr},
        {9500, 11500, {gearUp, setValue(camRotY, 90), setValue(camRotZ, 20)},
         {{groundY, -0.003}, {groundX, -0.13}}, nullptr},
        {11500, 15500, {setXyz(cameraRot, 0, -30, 0)},
         {{groundY, -0.003}, {fighterBank, -0.005}, {groundX, -0.13}}, nullptr},
        {15500, 17500, {},
         {{groundY, -0.007}, {fighterBank, +0.005}, {camPosZ, -0.00478}, {camRotY, +0.06}, {fighterPitch, +0.0286},
          {fighterY, +0.0045}, {groundX, -0.13}},
         nullptr},
        {17500, 18100, {},
         {{groundY, -0.03}, {fighterY, +0.025}, {fighterBank, +0.02}, {fighterPitch, +0.0286}, {groundX, -0.13}},
         nullptr},
    },
    {},
};

// The fighter is drawn from the scene's first tick, the terrain only after set-up. Across 18100 to
// 28400 ms the ground slides back by 0.21 * 10300 = 2163 units in x and 0.07 * 10300 = 721 in y;
// only the middle phase tilts it, 0.00175 * 5000 = 8.75 degrees about x.
const SceneScript lowFlight = {
    kSceneEndMs[1],
    {kNever, kNever, kWhenReady, kNever, kAlways, kNever},
    {setXyz(cameraPos, 0, 0, -13), setXyz(cameraRot, 0, -90, -70), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 600, -50, 0), setXyz(drakenRot, 0, 0, 50), setXyz(drakenPos, 0, 0, 0), gearUp, flameOff,
     contrailOff, setFlag(&terrainSet, 1)},
    nullptr,
    {
        {18100, 22000, {}, {{fighterPitch, +0.001}, {groundY, -0.07}, {groundX, -0.21}}, nullptr},
        {22000, 27000, {setFlag(&terrainSet, 0)},
         {{camRotZ, -0.00025}, {groundRotX, +0.00175}, {groundRotY, -0.001}, {fighterPitch, +0.00075},
          {groundX, -0.21}, {groundY, -0.07}, {groundZ, -0.01}},
         nullptr},
        {27000, 28400, {setFlag(&terrainSet, 0)},
         {{groundX, -0.21}, {groundY, -0.07}, {groundZ, -0.01}, {camPosZ, +0.0006}}, nullptr},
    },
    {},
};

// setCloudLight runs after the plain start values, and no later scene's set-up moves the light
// again. camPosZ goes from -64 by 0.002 * 6600 = 13.2 to -50.8; the last phase pins it at -60 on
// every tick while camRotY swings from 200 by 0.02 * 12500 = 250 degrees.
const SceneScript bomberAlone = {
    kSceneEndMs[2],
    {kNever, kNever, kNever, kWhenReady, kNever, kWhenReady},
    {setXyz(cameraPos, 0, 0, -64), setXyz(cameraRot, 90, 90, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 0, 0), setXyz(tu95Rot, 0, 0, 0), setXyz(tu95Pos, 6, 0, 0), cloudsReset, propellersReset},
    setCloudLight,
    {
        {28400, 35000, {}, {{camPosZ, +0.002}}, nullptr},
        {35000, 35500, {setXyz(cameraRot, 35, 200, 0), setValue(camPosZ, -60)}, {}, nullptr},
        {35500, 48000, {setValue(camPosZ, -60)}, {{camRotY, +0.02}, {camRotX, -0.0065}}, nullptr},
    },
    bomberAndClouds,
};

// The bomber is not drawn. In its one 3000 ms phase the fighter goes from x -80 to -80 + 0.04 *
// 3000 = 40 and from y -80 to -20, trailing its contrail through cloudsAndFighter.
const SceneScript fighterCrosses = {
    kSceneEndMs[3],
    {kNever, kNever, kNever, kAlways, kAlways, kNever},
    {setXyz(cameraPos, 0, 0, 50), setXyz(cameraRot, 35, 190, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 100, -80), setXyz(drakenRot, 0, 0, 20), setXyz(drakenPos, -80, -80, 100), gearUp, flameOn,
     contrailOn, cloudsReset},
    nullptr,
    {
        {48000, 51000, {},
         {{fighterY, +0.02}, {fighterX, +0.04}, {camRotX, -0.007}, {camRotY, -0.004}, {camPosZ, +0.007}}, nullptr},
    },
    cloudsAndFighter,
};

// Both aircraft are in view. The bomber closes at falling rates over three 2000 ms phases, so its
// x goes 150, 110, 80, 60, while the fighter edges 0.0005 * 4000 = 2 units along z.
const SceneScript closingIn = {
    kSceneEndMs[4],
    {kNever, kNever, kNever, kAlways, kAlways, kAlways},
    {setXyz(cameraPos, 0, 0, -5), setXyz(cameraRot, 0, 90, 2), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 0, 0), setXyz(drakenRot, 0, 0, 0), setXyz(drakenPos, 0, -4, -1.4f), gearUp, flameOff,
     contrailOff, setXyz(tu95Rot, 0, 0, 0), setXyz(tu95Pos, 150, 15, 50), propellersReset, cloudsReset},
    nullptr,
    {
        {51000, 53000, {}, {{bomberX, -0.02}}, nullptr},
        {53000, 55000, {}, {{bomberX, -0.015}, {camRotY, +0.007}, {fighterZ, -0.0005}}, nullptr},
        {55000, 57000, {},
         {{bomberX, -0.01}, {camRotY, +0.007}, {camRotX, -0.004}, {fighterZ, -0.0005}, {fighterY, -0.0002}},
         nullptr},
    },
    allDrift,
};

// The bomber's position has no rate, so the fighter passes it: from x -120 it reaches -20 at 62000
// and 32.5 at 65500. The second phase turns camRotY by 0.015 * 3500 = 52.5 degrees.
const SceneScript passing = {
    kSceneEndMs[5],
    {kNever, kNever, kNever, kAlways, kAlways, kAlways},
    {setXyz(cameraPos, 0, 0, 1.5f), setXyz(cameraRot, 20, -40, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 0, 0), setXyz(drakenRot, 0, 0, 0), setXyz(drakenPos, -120, -30, -50), gearUp, flameOff,
     contrailOn, setXyz(tu95Rot, 0, 0, 0), setXyz(tu95Pos, -12, -0.5f, 0), propellersReset, cloudsReset},
    nullptr,
    {
        {57000, 62000, {}, {{fighterX, +0.02}, {camRotX, +0.002}, {camRotY, +0.002}}, nullptr},
        {62000, 65500, {}, {{fighterX, +0.015}, {camRotX, +0.001}, {camRotY, +0.015}}, nullptr},
    },
    allDrift,
};

// The fighter's bank rises to 18 + 6 = 24 degrees by 71500 and falls to -7.5 by 74500 before the
// cut sets it to 0 and moves both aircraft. The last phase circles the camera, camRotY gaining
// 0.023 * 15250 = 350.75 degrees while camPosZ eases from -80 to -64.75.
const SceneScript together = {
    kSceneEndMs[6],
    {kNever, kNever, kNever, kAlways, kAlways, kAlways},
    {setXyz(cameraPos, 0, 0, -60), setXyz(cameraRot, 0, 190, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 0, 0), setXyz(drakenRot, 0, 0, 0), setXyz(drakenPos, 0, -15, -35), gearUp, flameOff,
     contrailOn, setXyz(tu95Rot, 0, 0, 0), setXyz(tu95Pos, -20, 10, 30), propellersReset, cloudsReset},
    nullptr,
    {
        {65500, 68500, {},
         {{fighterY, +0.002}, {fighterX, +0.001}, {fighterZ, +0.0005}, {fighterBank, +0.006}, {bomberX, -0.002}},
         nullptr},
        {68500, 71500, {},
         {{fighterY, +0.002}, {fighterX, +0.001}, {fighterZ, +0.001}, {fighterBank, +0.002}, {bomberX, -0.002}},
         nullptr},
        {71500, 73000, {setValue(camRotX, 25), setValue(camRotY, 10), setValue(camPosZ, -70)},
         {{fighterY, +0.001}, {fighterX, +0.001}, {fighterZ, +0.004}, {fighterBank, -0.007}, {bomberX, +0.0005}},
         nullptr},
        {73000, 74500, {},
         {{fighterY, +0.001}, {fighterX, +0.0008}, {fighterZ, +0.003}, {fighterBank, -0.014}, {bomberX, +0.0003}},
         nullptr},
        // The cut: it only assigns.
        {74500, 74750,
         {setXyz(cameraRot, 55, 220, 0), setValue(camPosZ, -80), setValue(fighterBank, 0),
          setXyz(drakenPos, 10, -7, -35), setValue(bomberX, 0), setValue(bomberZ, 15)},
         {}, nullptr},
        {74750, 90000, {}, {{camRotY, +0.023}, {camRotX, -0.0035}, {camPosZ, +0.001}}, nullptr},
    },
    allDrift,
};

// The fighter is not drawn. The bomber's bank rises from 5 to 16.8 degrees by 96000 and then
// holds, since later phases carry no bank rate; its turn adds -(1 + 1 + 1.5 + 2 + 7.5 + 12) = -25
// degrees by 104000, with the rates stepping up phase by phase.
const SceneScript bomberTurnsAway = {
    kSceneEndMs[7],
    {kNever, kNever, kNever, kAlways, kNever, kAlways},
    {setXyz(cameraPos, 0, 0, -55), setXyz(cameraRot, 10, 190, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 0, 0), setXyz(tu95Rot, 5, 0, 0), setXyz(tu95Pos, 10, 8, 0), propellersReset, cloudsReset},
    nullptr,
    {
        {90000, 92000, {},
         {{bomberBank, +0.003}, {bomberPitch, +0.0004}, {bomberX, -0.0005}, {bomberZ, +0.0004}, {camPosZ, -0.0005},
          {camRotY, -0.0002}},
         nullptr},
        {92000, 94000, {},
         {{bomberBank, +0.002}, {bomberTurn, -0.0005}, {bomberPitch, +0.0006}, {bomberX, -0.0008},
          {bomberZ, +0.0008}, {camPosZ, -0.001}, {camRotY, -0.0004}},
         nullptr},
        {94000, 95000, {},
         {{bomberBank, +0.001}, {bomberTurn, -0.001}, {bomberPitch, +0.0003}, {bomberX, -0.0011},
          {bomberZ, +0.0012}, {camPosZ, -0.0015}, {camRotY, -0.0007}},
         nullptr},
        {95000, 96000, {},
         {{bomberBank, +0.0008}, {bomberTurn, -0.0015}, {bomberPitch, +0.0002}, {bomberX, -0.0014},
          {bomberZ, +0.0016}, {camPosZ, -0.002}, {camRotY, -0.0007}},
         nullptr},
        {96000, 97000, {},
         {{bomberTurn, -0.002}, {bomberPitch, +0.00025}, {bomberX, -0.002}, {bomberZ, +0.0024}, {camPosZ, -0.002},
          {camRotY, -0.001}},
         nullptr},
        {97000, 100000, {},
         {{bomberTurn, -0.0025}, {bomberPitch, +0.0004}, {bomberX, -0.0026}, {bomberZ, +0.003}, {camPosZ, -0.002},
          {camRotY, -0.001}},
         nullptr},
        {100000, 104000, {},
         {{bomberTurn, -0.003}, {bomberPitch, +0.0005}, {bomberX, -0.0034}, {bomberZ, +0.0038}, {camPosZ, -0.002},
          {camRotY, -0.0015}},
         nullptr},
    },
    bomberAndClouds,
};

// The fighter rolls away, its bank reaching -(40 + 7.5 + 8.5 + 1.5) = -57.5 degrees by
// kFilmLengthMs. From 106500 the camera is pinned at x 0 and rotation 180 about y; the last phase
// adds no assignment, so those values stay. Being last in filmScript, this scene ends the run with
// FilmOver.
const SceneScript breakAway = {
    kSceneEndMs[8],
    {kNever, kNever, kNever, kAlways, kAlways, kAlways},
    {setXyz(cameraPos, -30, 0, -80), setXyz(cameraRot, 15, 230, 0), setXyz(sceneryRot, 0, 0, 0),
     setXyz(sceneryPos, 0, 0, 0), setXyz(drakenRot, 0, 0, 0), setXyz(drakenPos, 0.5f, 5, -35), gearUp, flameOff,
     contrailOn, setXyz(tu95Rot, 15, -20, 5), setXyz(tu95Pos, -10, 10, 50), propellersReset, cloudsReset},
    nullptr,
    {
        {104000, 106000, {},
         {{bomberX, -0.0034}, {bomberZ, +0.0034}, {bomberTurn, -0.002}, {fighterBank, -0.02}, {fighterPitch, +0.003},
          {fighterZ, -0.01}, {fighterY, +0.0038}},
         nullptr},
        {106000, 106500, {},
         {{bomberX, -0.0034}, {bomberZ, +0.004}, {bomberTurn, -0.002}, {fighterBank, -0.015}, {fighterPitch, +0.003},
          {fighterZ, -0.011}, {fighterY, +0.0047}},
         nullptr},
        {106500, 107350, {setValue(camPosX, 0), setValue(camRotY, 180)},
         {{bomberX, -0.0034}, {bomberZ, +0.005}, {bomberTurn, -0.002}, {fighterBank, -0.01}, {fighterPitch, +0.003},
          {fighterZ, -0.013}, {fighterY, +0.0052}},
         nullptr},
        {107350, kFilmLengthMs, {},
         {{bomberX, -0.0034}, {bomberZ, +0.005}, {bomberTurn, -0.002}, {fighterBank, -0.01}, {fighterPitch, +0.003},
          {fighterZ, -0.014}, {fighterY, +0.0055}},
         nullptr},
    },
    allDrift,
};

}  // namespace

// Phase bounds are absolute run times, so each scene's phases start where the previous scene's
// stopped (18100, 28400, 48000, ...); stepScene moves through these scenes in this order.
const FilmScript filmScript = {takeoff,  lowFlight, bomberAlone,     fighterCrosses, closingIn,
                               passing,  together,  bomberTurnsAway, breakAway};
