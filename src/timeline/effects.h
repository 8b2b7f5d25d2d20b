#pragma once
// Light presets for light 0 and the per-tick drift of propellers, contrails and clouds.

void setMenuLight();
void setGroundLight();
void setCloudLight();

void advanceTu95Effects();
void advanceCloudOffset();
void advanceDrakenContrail();
