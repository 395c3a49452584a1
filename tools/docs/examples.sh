#!/usr/bin/env bash
# Creates the worked-example designs of the user guide in docs/examples/ with vek-cli and prints
# the numbers the guide quotes, so that the guide can be checked against the program at any time:
#
#   tools/docs/examples.sh [BUILD_DIR]        (default: $VEK_BUILD_DIR or build)
#
# The specification values come first and the topology after them, in the order an engineer types
# them; every --set recalculates the design.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${VEK_BUILD_DIR:-build}}
[[ $build = /* ]] || build=$root/$build
cli=$build/src/cli/vek-cli
[[ -x $cli ]] || { echo "examples.sh: $cli not found; build the vek-cli target first" >&2; exit 2; }
out=$root/docs/examples
mkdir -p "$out"
numbers=$root/tools/docs/example_numbers.py

show() {  # design, symbol list
  echo "== $(basename "$1")"
  python3 "$numbers" "$cli" "$1" "$2"
}

power='Dswitch_max,Dswitch,Dswitch_min,SwitchVpk,SwitchIpk,SwitchIrms,SwitchLoss,SwitchSwLoss,DiodeVpk,DiodeIpk,DiodeIrms,DiodeLoss'
filter='L0,IL0_ripple_actual,L0Ipk,L0Irms,L0pd,C0,Resr,Fesr,C0Irms,Vr_actual,Vos_actual'
loop='Fx,Omd,Fx_calc,Omd_calc,Gm_calc,Fcp0,Fcp1,Fcp2,Fcz1,Fcz2'
budget='TotalLosses,PLB_power,PLB_percent,PLB_remaining'

# Buck: 12 V +-10 % to 3.3 V / 5 A at 500 kHz, voltage mode, Type III, analog op-amp network.
"$cli" save "$out/buck-12v-3v3.vek" --set Vs=12 --set Vs_max=13.2 --set Vs_min=10.8 \
  --set Vout=3.3 --set Io=5 --set Fs=500k --set Fx=40k --set top=0
show "$out/buck-12v-3v3.vek" "$power,$filter,$loop,$budget,Vref,R1,Rb,R2,R3,C1,C2,C3,Fcp0actual,Fcz1actual,Fcz2actual"

# The same buck with a Schottky diode of 0.45 V typed over the calculated 0.6 V.
"$cli" save "$out/buck-12v-3v3-schottky.vek" "$out/buck-12v-3v3.vek" --set Vdiode=0.45
show "$out/buck-12v-3v3-schottky.vek" "Vdiode,DiodeLoss,$budget"

# Forward: 36..72 V (48 V nominal) to 5 V / 10 A at 250 kHz, isolated, voltage mode, Type III,
# shunt reference (LMV431) with optocoupler.
"$cli" save "$out/forward-48v-5v.vek" --set Vs=48 --set Vs_max=72 --set Vs_min=36 \
  --set Vout=5 --set Io=10 --set Fs=250k --set top=1 --set isolated=0
show "$out/forward-48v-5v.vek" "Np,Lm,Llkg,XfrmrVs,Im_sat,IpriPk,IpriRms,IsecRms,$power,$filter,$loop,$budget,XfrmrLoss_Cu,XfrmrLoss,erroramptype,isotype,Vref,Vz,Rz,Rled_max,Rled,R1,Rb,R2,R3,C1,C2,C3,Rpullup,If_max,Ika"

# Flyback (CCM): 36..72 V to 12 V / 2 A at 200 kHz, isolated, peak current mode, Type II,
# shunt reference with optocoupler. The calculated output capacitor misses the ripple target, so
# the ESR of a real low-ESR bank (10 mOhm) is typed in; that moves the ESR zero up beyond what the
# optocoupler's pole allows at a 2.2 kOhm pull-up, so the 1 kOhm operating point is chosen.
"$cli" save "$out/flyback-48v-12v.vek" --set Vs=48 --set Vs_max=72 --set Vs_min=36 \
  --set Vout=12 --set Io=2 --set Fs=200k --set top=7 --set isolated=0
show "$out/flyback-48v-12v.vek" "Vr,Np,Lm,Llkg,Pout_dcm,IpriPk,IpriRms,IsecRms,$power,C0,Resr,C0Irms,Vr_actual,Vos_actual,RI,Ve_mag,Ve_opt,Ve_ext,Vsense,Frhpz,FrhpzMin,$loop,$budget,isotype,Rpullup,Vz,Rz,Rled,R1,Rb,R2,C1,C2"
"$cli" save "$out/flyback-48v-12v.vek" "$out/flyback-48v-12v.vek" --set Resr=10m
show "$out/flyback-48v-12v.vek" "Resr,Fesr,Vr_actual,Fcp1"
"$cli" save "$out/flyback-48v-12v.vek" "$out/flyback-48v-12v.vek" --set isotype=5
show "$out/flyback-48v-12v.vek" "isotype,Rpullup,Copto,If_max,Resr,Fesr,Vr_actual,$loop,$budget,Vz,Rz,Rled,R1,Rb,R2,C1,C2"

# Boost (CCM): 10..14 V to 24 V / 1 A at 300 kHz, peak current mode, Type II. First with the
# calculated crossover (warns about the right-half-plane zero), then with 1.5 kHz typed in, then
# with the ESR of the chosen output capacitor (30 mOhm) typed over the calculated one.
"$cli" save "$out/boost-12v-24v-first-try.vek" --set Vs=12 --set Vs_max=14 --set Vs_min=10 \
  --set Vout=24 --set Io=1 --set Fs=300k --set top=8
show "$out/boost-12v-24v-first-try.vek" "Fx,Frhpz,FrhpzMin,Fx_calc,Omd_calc,Gm_calc"
"$cli" save "$out/boost-12v-24v.vek" "$out/boost-12v-24v-first-try.vek" --set Fx=1.5k

show "$out/boost-12v-24v.vek" "Vr,$power,$filter,RI,Ve_opt,Ve_ext,Vsense,Frhpz,FrhpzMin,$loop,$budget,Vref,R1,Rb,R2,C1,C3"
"$cli" save "$out/boost-12v-24v.vek" "$out/boost-12v-24v.vek" --set Resr=30m
show "$out/boost-12v-24v.vek" "Resr,Fesr,Vr_actual,Vos_actual,$loop,$budget,R2,C1,C3"

# Digital control of the buck: sampled at the switching frequency, 12-bit ADC. At the analog
# design's 40 kHz crossover the sampling delay leaves no room for 60 degrees; 20 kHz works.
"$cli" save "$out/buck-12v-3v3-digital.vek" "$out/buck-12v-3v3.vek" --set ad=1
show "$out/buck-12v-3v3-digital.vek" "Fx,Omd_calc,Fcz1"
"$cli" save "$out/buck-12v-3v3-digital.vek" "$out/buck-12v-3v3-digital.vek" --set Fx=20k
show "$out/buck-12v-3v3-digital.vek" "Fsamp,Td,Fclk,PWMticks,MIN,MAX,nADC,vADC,Kpd,Vref,REF,A1,A2,A3,K,B0,B1,B2,B3,$loop"
