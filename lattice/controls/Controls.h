// Every control of the toolkit, for users that build views by class name.
#pragma once

#include "lattice/controls/CButton.h"
#include "lattice/controls/CControl.h"
#include "lattice/controls/CKnob.h"
#include "lattice/controls/CMovieBitmap.h"
#include "lattice/controls/COptionMenu.h"
#include "lattice/controls/CParamDisplay.h"
#include "lattice/controls/CSlider.h"
#include "lattice/controls/CSplashScreen.h"
#include "lattice/controls/CSwitch.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/controls/CVuMeter.h"
