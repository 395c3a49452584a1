// The one list of design quantities, in ordinal order. Every other view of the table (the named
// records of CSymbols, the ordinal table, find-by-name, the archive and the CLI JSON) is derived from it.
//
// VEK_REAL(name, unit text, display scale, default in base units, description)
// VEK_ENUM(name, member table or none, default member, description)
//
// "%%" in a unit text stands for a percent sign (the texts are printf formats at the display edge).
// No include guard: the list is expanded several times with different definitions of the macros.

VEK_REAL(Cc, "µF", 1e-06, 1e-07, "Coupling capactior")
VEK_REAL(Vcc_per, "%%", 0.01, 0.025,
         "Coupling capacitor voltage ripple (peak-to-peak) as a percentage of input voltage")
VEK_REAL(ICcRms, "A", 1, 0,
         "Coupling capacitor RMS current (calculated at Vin_min, or at the calculation point chosen in calc)")
VEK_REAL(Rcc, "mOhm", 0.001, 0.01, "Coupling capactior ESR")
VEK_REAL(Np, "x", 1, 0, "Recommended Np - transformer primary turns ratio when Ns=1 (Np:1)")
VEK_REAL(NpCalc, "x", 1, 0, "Calculated transformer primary turns ratio when Ns=1 (Np:1)")
VEK_REAL(Lm, "µH", 1e-06, 0.00044,
         "Primary side magnetising inductance calculated based on specified max magnetising current for Forward "
         "topologies. For Flyback DCM - ensure Lm is less than or equal to this. For Flyback CCM - ensure Lm is "
         "greater than or equal to this.")
VEK_REAL(Lc, "µH", 1e-06, 0.00044, "Coupled inductor effective inductance, twice the magnetising inductance Lm (SEPIC)")
VEK_REAL(Llkg, "µH", 1e-06, 1e-06, "Specified leakage inductance calculated based on magnetizing inductance")
VEK_REAL(Vclamp, "V", 1, 1, "Flyback RCD snubber clamp voltage")
VEK_REAL(Rclamp, "Ohm", 1, 1, "Flyback RCD snubber clamp resistor (calculated at the calculation point chosen in calc)")
VEK_REAL(Psnb, "W", 1, 1,
         "Flyback RCD snubber power dissipation caused by the leakage inductance (calculated at the calculation point "
         "chosen in calc)")
VEK_REAL(Im, "mA", 0.001, 0.25,
         "Transformer magnetising current, peak to peak (Forward, bridges and Push Pull: calculated at Vin_max and "
         "Dswitch_min, or at the calculation point chosen in calc; flyback-type topologies and SEPIC: calculated at "
         "Vin_min and Dswitch_max)")
VEK_REAL(Im_sat, "mA", 0.001, 0.25,
         "Magnetising current (peak-to-peak) the transformer must carry without saturating (calculated at Vin_min and "
         "Dswitch_lim)")
VEK_REAL(Im_per, "%%", 0.01, 0.1,
         "Maximum allowed magnetising current ripple (peak-to-peak) as a percentage of average input (primary) current")
VEK_REAL(Rxts, "mOhm", 0.001, 0.001, "AC resistance of the secondary transformer winding")
VEK_REAL(Rxtp, "mOhm", 0.001, 0.001, "AC resistance of the primary transformer winding")
VEK_REAL(Vs, "V", 1, 12, "Supply voltage nominal")
VEK_REAL(Vs_max, "V", 1, 12, "Supply voltage maximum")
VEK_REAL(Vs_min, "V", 1, 12, "Supply voltage minimum")
VEK_REAL(Vin, "V", 1, 0,
         "Converter input voltage nominal, from the nominal supply voltage (half of it for the Half Bridge)")
VEK_REAL(Vin_max, "V", 1, 0,
         "Converter input voltage maximum, from the maximum supply voltage (half of it for the Half Bridge)")
VEK_REAL(Vin_min, "V", 1, 0,
         "Converter input voltage minimum, from the minimum supply voltage (half of it for the Half Bridge)")
VEK_REAL(Vout, "V", 1, 3.3, "Output voltage")
VEK_REAL(Vr_per, "%%", 1, 0.5, "Demand percentage output voltage ripple")
VEK_REAL(Vr, "mV", 0.001, 0.02, "Demand output voltage ripple")
VEK_REAL(Vr_actual, "mV", 0.001, 0.02,
         "Actual output voltage ripple (peak-to-peak) with the chosen output filter (calculated at the calculation "
         "point chosen in calc)")
VEK_REAL(Vramp, "V", 1, 1,
         "Enter the peak-to-peak height of the ramp on the input to the PWM comparator. This is the height which would "
         "result in 100% duty (voltage mode only).")
VEK_REAL(Vtrip, "V", 1, 2.5,
         "The voltage at which the current sense trip will occur. This is the voltage on the PWM comparator which is "
         "compared to the output of the error amplifier (peak current mode only). Enter at what point the voltage on "
         "the current sense pin which will trigger the overcurrent protection.")
VEK_REAL(
    Vsense, "V", 1, 1,
    "The voltage at the current sense pin (assuming that the slope compensating ramp is external). This is usually "
    "connected to the PWM comparator which is compared to the output of the error amplifier (peak current mode only).")
VEK_REAL(Vswitch, "V", 1, 0, "Switch “on” voltage")
VEK_REAL(D, "%%", 0.01, 0, "Converter duty cycle including conduction losses (calculated at Vin)")
VEK_REAL(Dmax, "%%", 0.01, 0, "Converter duty cycle maximum including conduction losses (calculated at Vin_min)")
VEK_REAL(Dmin, "%%", 0.01, 0, "Converter duty cycle minimum including conduction losses (calculated at Vin_max)")
VEK_REAL(Dlim, "%%", 0.01, 0, "Duty cycle limit")
VEK_REAL(Dswitch, "%%", 0.01, 0, "Duty cycle per switch nominal (calculated at Vin)")
VEK_REAL(Dswitch_max, "%%", 0.01, 0, "Duty cycle per switch maximum (calculated at Vin_min)")
VEK_REAL(Dswitch_min, "%%", 0.01, 0, "Duty cycle per switch minimum (calculated at Vin_max)")
VEK_REAL(Dswitch_lim, "%%", 0.01, 0, "User defined maximum duty cycle limit per switch")
VEK_REAL(Dswitch_min_lim, "%%", 0.01, 0, "User defined minimum duty cycle limit per switch")
VEK_REAL(Vref, "V", 1, 0, "Reference voltage")
VEK_REAL(Vpullup, "V", 1, 8,
         "The voltage applied to the pullup resistor on the primary side - usually derived from the reference votlage "
         "of the IC")
VEK_REAL(Vbias, "V", 1, 14,
         "The bias winding voltage of the transformer. Note: negligible current sourced from this winding (10s of mA).")
VEK_REAL(IL0_ripple, "%%", 0.01, 0.25, "Percentage ripple current through the output filter inductor, peak to peak")
VEK_REAL(IL0_ripple_actual, "%%", 0.01, 0.4,
         "Actual percentage ripple current through the output filter inductor, peak to peak (calculated at Vin_max and "
         "Dswitch_min, or at the calculation point chosen in calc)")
VEK_REAL(L0, "µH", 1e-06, 0, "Output filter inductor calculated based on spec (calculated at Vin_max and Dswitch_min)")
VEK_REAL(Rdcr, "mOhm", 0.001, 0.05, "Output filter inductor series resistance mOhm")
VEK_REAL(C0, "µF", 1e-06, 0,
         "Output filter capacitor - calculated based on voltage ripple or overshoot spec and Würth Elektronik’s "
         "WCAP_ATUL series of electrolytic capacitors")
VEK_REAL(Resr, "mOhm", 0.001, 0,
         "Output filter capacitor series resistance - calculated based on voltage ripple or overshoot spec and Würth "
         "Elektronik’s WCAP_ATUL series of electrolytic capacitors")
VEK_REAL(Fesr, "Hz", 1, 0, "Output filter capacitor ESR zero frequency (Hz)")
VEK_REAL(Vdiode, "V", 1, 0.6, "Diode voltage drop")
VEK_REAL(Rdiode, "mOhm", 0.001, 0, "Diode resistance")
VEK_REAL(Rswitch, "mOhm", 0.001, 0.015,
         "MOSFET switch resistance. Choose a switch with RDS resistance that is less than the calculated value. The "
         "calculated value has been calculated to meet the power loss budget.")
VEK_REAL(Io, "A", 1, 2, "Nominal output current")
VEK_REAL(
    Io_step_per, "%%", 0.01, 0.5,
    "Output load step from maximum load (maximum current) to the percentage specified (percentage of maximum current)")
VEK_REAL(Io_max, "A", 1, 2, "Maximum output current")
VEK_REAL(Io_min, "A", 1, 2, "Minimum output current")
VEK_REAL(Pout_dcm, "W", 1, 1,
         "Output power at the DCM/CCM boundary; below it the converter runs in discontinuous conduction (calculated at "
         "the calculation point chosen in calc)")
VEK_REAL(Vovershoot, "mV", 0.001, 0.1, "Voltage overshoot due to output load step")
VEK_REAL(Vos_actual, "mV", 0.001, 0.1,
         "Actual voltage overshoot due to the output load step with the chosen output capacitor and ESR")
VEK_REAL(RI, "", 1, 0.48,
         "Current sense gain (peak current mode only). By default this is set to 80% of the maximum current sense "
         "gain. The maximum current sense gain is calculated such that the primary current is scaled to the current "
         "sense trip voltage.")
VEK_REAL(RImax, "x", 1, 0.48,
         "Maximum current sense gain (V/A): the reciprocal of the peak sensed current (peak current mode only)")
VEK_REAL(Ncs, "x", 1, 5e+01, "Current sense transformer turns ratio 1:Ncs (peak current mode only)")
VEK_REAL(Rsense, "x", 1, 1e+01, "Current sense resistor value (peak current mode only)")
VEK_REAL(Fs, "kHz", 1e+03, 2e+05, "Switching frequency (kHz)")
VEK_REAL(Fx, "kHz", 1e+03, 1.5e+04, "Crossover frequency (kHz) (specified)")
VEK_REAL(Fx_calc, "Hz", 1, 0,
         "Achieved crossover frequency of the loop gain (Hz) (calculated at the nominal operating point)")
VEK_REAL(Wx, "rads", 1, 0, "Crossover frequency as angular frequency, 2*pi*Fx (rad/s)")
VEK_REAL(Omd, "Deg", 1, 6e+01, "Phase margin (specified)")
VEK_REAL(Omd_calc, "Deg", 1, 0, "Achieved phase margin in degrees (calculated at the nominal operating point)")
VEK_REAL(Gm_calc, "dB", 1, 0,
         "Achieved gain margin in dB at the -180 degree phase crossover (calculated at the nominal operating point)")
VEK_REAL(Qc_user, "x", 1, 1, "Sampling effect quality factor (peak current mode only)")
VEK_REAL(Se_opt, "x", 1, 0,
         "Optimal compensating ramp slope for the target sampling quality factor (V/s) (peak current mode only)")
VEK_REAL(Se_mag, "x", 1, 0,
         "Compensating ramp slope contributed by the transformer magnetising current (V/s) (peak current mode only)")
VEK_REAL(Ve_opt, "V", 1, 0, "Optimal compensating ramp height per switching period, Se_opt/Fs (peak current mode only)")
VEK_REAL(
    Ve_mag, "V", 1, 0,
    "Ramp height per switching period provided free by the magnetising current, Se_mag/Fs (peak current mode only)")
VEK_REAL(Ve_ext, "V", 1, 0,
         "External slope compensation ramp height to add per switching period (peak current mode only)")
VEK_REAL(Ve_ext_slope, "mV/µs", 1e3, 0, "External slope compensation ramp slope (peak current mode only)")
VEK_REAL(Fcp0, "Hz", 1, 0,
         "Compensator pole at the origin: unity-gain frequency of the integrator (Hz), calculated so that the loop "
         "crosses over at Fx")
VEK_REAL(Fcp1, "Hz", 1, 0, "Compensator first pole frequency (Hz)")
VEK_REAL(Fcp2, "Hz", 1, 0, "Compensator second pole frequency (Hz) (Type III only)")
VEK_REAL(Fcz1, "Hz", 1, 0, "Compensator first zero frequency (Hz), calculated to give the specified phase margin")
VEK_REAL(Fcz2, "Hz", 1, 0, "Compensator second zero frequency (Hz) (Type III only)")
VEK_REAL(Fcp0actual, "Hz", 1, 0,
         "Actual compensator pole at the origin (Hz) (calculated from the compensator component values)")
VEK_REAL(Fcp1actual, "Hz", 1, 0,
         "Actual compensator first pole frequency (Hz) (calculated from the compensator component values)")
VEK_REAL(Fcp2actual, "Hz", 1, 0,
         "Actual compensator second pole frequency (Hz) (calculated from the compensator component values)")
VEK_REAL(Fcz1actual, "Hz", 1, 0,
         "Actual compensator first zero frequency (Hz) (calculated from the compensator component values)")
VEK_REAL(Fcz2actual, "Hz", 1, 0,
         "Actual compensator second zero frequency (Hz) (calculated from the compensator component values)")
VEK_REAL(Fcz1_sub, "Hz", 1, 0,
         "Compensator zero realised with R2 and C1 (Hz); the two zeros are exchanged when that pairs them better with "
         "the poles (non-isolated Type III)")
VEK_REAL(Fcz2_sub, "Hz", 1, 0,
         "Compensator zero realised with C2 (Hz); the two zeros are exchanged when that pairs them better with the "
         "poles (non-isolated Type III)")
VEK_REAL(Ipd, "mA", 0.001, 0.001, "Current through potential divider")
VEK_REAL(Ipd_actual, "mA", 0.001, 0.0002, "Actual current through potential divider with the chosen R1")
VEK_REAL(R1, "kOhm", 1e+03, 0, "Upper resistor of the output voltage potential divider")
VEK_REAL(R1pd, "mW", 0.001, 0, "Power dissipation in R1")
VEK_REAL(Rb, "kOhm", 1e+03, 0,
         "Lower resistor of the output voltage potential divider; sets the output voltage with Vref")
VEK_REAL(Rbpd, "mW", 0.001, 0, "Power dissipation in Rb")
VEK_REAL(R2, "kOhm", 1e+03, 1.5e+04, "Compensator resistor R2; forms the first zero with C1")
VEK_REAL(R3, "kOhm", 1e+03, 0, "Compensator resistor R3 (Type III only)")
VEK_REAL(C1, "nF", 1e-09, 0, "Compensator capacitor C1; forms the first zero with R2")
VEK_REAL(C2, "nF", 1e-09, 0,
         "Compensator capacitor C2 (non-isolated: Type III second pole and zero; isolated: first pole with Rpullup and "
         "Copto)")
VEK_REAL(C3, "nF", 1e-09, 0,
         "Compensator capacitor C3 (non-isolated: first pole with R2 and C1; isolated: Type III second pole and zero)")
VEK_REAL(Rled, "kOhm", 1e+03, 0, "Optocoupler LED series resistor, recommended at 75% of Rled_max")
VEK_REAL(Fclk, "MHz", 1e+06, 6e+07,
         "Microprocessor PWM clock frequency. Each clock pulse increments the PWM counter by 1.")
VEK_REAL(Fsamp, "kHz", 1e+03, 2e+05, "ADC sampling frequency")
VEK_REAL(
    Td, "x", 1, 0.5,
    "Pure time delay between sampling output voltage and updating duty cycle. Expressed as a multiple of the sampling "
    "time Tsamp=1/Fsamp. Note: Zero-order-hold due to fixed PWM for one switching cycle is already accounted for.")
VEK_REAL(Kpd, "x", 1, 1,
         "Pre-ADC Input scaling factor. Reduces the converter output voltage to a range suitable for the ADC based on "
         "the ADC range, output voltage, ripple and overshoot requirements.")
VEK_REAL(K, "", 1, 0,
         "Digital controller gain: converts ADC units back to volts at the output and into PWM ticks (voltage mode) or "
         "DAC codes (peak current mode)")
VEK_REAL(Kmicrochip, "", 1, 0, "Microchip controller gain from the ADC, PWM or DAC scaling, divided by 2^Error_bs")
VEK_REAL(Kifx, "", 1, 0, "Infineon controller gain from the ADC, PWM or DAC scaling, divided by 2^ifx_Error_bs")
VEK_REAL(Kti, "", 1, 0,
         "TI controller gain from the ADC, PWM or DAC scaling (including the ramp register scaling when the internal "
         "ramp generator is used)")
VEK_REAL(Kuser, "", 1, 1, "Microchip output gain (G) applied after the normalised coefficients")
VEK_REAL(ifx_Kuser, "", 1, 1, "Infineon output gain (G) applied after the fixed point coefficients")
VEK_REAL(Guser, "", 1, 1, "Microchip output gain G (equal to Kuser)")
VEK_REAL(GuserUnity, "", 1, 1, "Microchip output gain G shown with the bit shift coefficients (equal to Kuser)")
VEK_REAL(GuserScaled, "", 1, 1, "Microchip output gain G shown with the floating point coefficients (equal to Kuser)")
VEK_REAL(ifx_Guser, "", 1, 1, "Infineon output gain G (equal to ifx_Kuser)")
VEK_REAL(ifx_GuserUnity, "", 1, 1,
         "Infineon output gain G shown with the fixed point coefficients (equal to ifx_Kuser)")
VEK_REAL(ifx_GuserScaled, "", 1, 1,
         "Infineon output gain G shown with the floating point coefficients (equal to ifx_Kuser)")
VEK_REAL(A1, "", 1, 0, "Digital compensator coefficient A1: weight of the output u[n-1] (bilinear transform at Fsamp)")
VEK_REAL(A2, "", 1, 0, "Digital compensator coefficient A2: weight of the output u[n-2] (bilinear transform at Fsamp)")
VEK_REAL(A3, "", 1, 0,
         "Digital compensator coefficient A3: weight of the output u[n-3] (bilinear transform at Fsamp, Type III only)")
VEK_REAL(B0, "", 1, 0, "Digital compensator coefficient B0: weight of the error e[n] (bilinear transform at Fsamp)")
VEK_REAL(B1, "", 1, 0, "Digital compensator coefficient B1: weight of the error e[n-1] (bilinear transform at Fsamp)")
VEK_REAL(B2, "", 1, 0, "Digital compensator coefficient B2: weight of the error e[n-2] (bilinear transform at Fsamp)")
VEK_REAL(B3, "", 1, 0,
         "Digital compensator coefficient B3: weight of the error e[n-3] (bilinear transform at Fsamp, Type III only)")
VEK_REAL(Kscaled, "", 1, 0, "Microchip floating point gain (equal to Kmicrochip)")
VEK_REAL(A1scaled, "", 1, 0, "Microchip floating point coefficient A1 (equal to A1)")
VEK_REAL(A2scaled, "", 1, 0, "Microchip floating point coefficient A2 (equal to A2)")
VEK_REAL(A3scaled, "", 1, 0, "Microchip floating point coefficient A3 (equal to A3)")
VEK_REAL(B0scaled, "", 1, 0, "Microchip floating point coefficient B0 (B0 x Kscaled)")
VEK_REAL(B1scaled, "", 1, 0, "Microchip floating point coefficient B1 (B1 x Kscaled)")
VEK_REAL(B2scaled, "", 1, 0, "Microchip floating point coefficient B2 (B2 x Kscaled)")
VEK_REAL(B3scaled, "", 1, 0, "Microchip floating point coefficient B3 (B3 x Kscaled)")
VEK_REAL(ifx_K, "", 1, 0, "Infineon floating point gain (equal to Kifx)")
VEK_REAL(ifx_A1, "", 1, 0, "Infineon floating point coefficient A1 (equal to A1)")
VEK_REAL(ifx_A2, "", 1, 0, "Infineon floating point coefficient A2 (equal to A2)")
VEK_REAL(ifx_A3, "", 1, 0, "Infineon floating point coefficient A3 (equal to A3)")
VEK_REAL(ifx_B0, "", 1, 0, "Infineon floating point coefficient B0 (equal to B0, no gain applied)")
VEK_REAL(ifx_B1, "", 1, 0, "Infineon floating point coefficient B1 (equal to B1, no gain applied)")
VEK_REAL(ifx_B2, "", 1, 0, "Infineon floating point coefficient B2 (equal to B2, no gain applied)")
VEK_REAL(ifx_B3, "", 1, 0, "Infineon floating point coefficient B3 (equal to B3, no gain applied)")
VEK_REAL(A1unity, "", 1, 0, "Microchip normalised coefficient A1 (A1scaled x Kunity)")
VEK_REAL(A2unity, "", 1, 0, "Microchip normalised coefficient A2 (A2scaled x Kunity)")
VEK_REAL(A3unity, "", 1, 0, "Microchip normalised coefficient A3 (A3scaled x Kunity)")
VEK_REAL(B0unity, "", 1, 0, "Microchip normalised coefficient B0 (B0scaled x Kunity)")
VEK_REAL(B1unity, "", 1, 0, "Microchip normalised coefficient B1 (B1scaled x Kunity)")
VEK_REAL(B2unity, "", 1, 0, "Microchip normalised coefficient B2 (B2scaled x Kunity)")
VEK_REAL(B3unity, "", 1, 0, "Microchip normalised coefficient B3 (B3scaled x Kunity)")
VEK_REAL(Kunity, "", 1, 0, "Microchip normalisation factor 1/2^Kunity_bs applied to the scaled coefficients")
VEK_REAL(ifx_Kunity, "", 1, 0, "Infineon normalisation factor 1/2^ifx_Kunity_bs applied to the coefficients")
VEK_REAL(Kunity_bs, "", 1, 0, "Microchip post left shift (bits) that undoes the normalisation of the coefficients")
VEK_REAL(ifx_Kunity_bs, "", 1, 0, "Infineon post left shift (bits) that undoes the normalisation of the coefficients")
VEK_REAL(Error_bs, "", 1, 0,
         "Pre left shift of the ADC error (bits): 3 for a left-aligned ADC result, 0 for a right-aligned one")
VEK_REAL(ifx_Error_bs, "", 1, 0, "Infineon pre left shift of the ADC error (bits)")
VEK_REAL(REF, "", 1, 0, "Reference code: ADC code of the scaled output voltage, rounded")
VEK_REAL(MIN, "", 1, 0,
         "Controller output lower limit: minimum duty cycle limit in PWM ticks (voltage mode) or DAC codes (peak "
         "current mode)")
VEK_REAL(MAX, "", 1, 0,
         "Controller output upper limit: maximum duty cycle limit in PWM ticks (voltage mode) or DAC codes (peak "
         "current mode)")
VEK_REAL(Step, "", 1, 0, "Digital slope compensation: time of one PWM clock tick, 1/Fclk (s) (peak current mode only)")
VEK_REAL(Steps, "", 1, 0, "Digital slope compensation: PWM clock ticks per switching period (peak current mode only)")
VEK_REAL(Ramp, "", 1, 0,
         "Digital slope compensation ramp height Ve_ext in DAC codes, expressed in the nRamp-bit ramp register (peak "
         "current mode only)")
VEK_REAL(RampDelta, "", 1, 0, "Digital slope compensation ramp decrement per PWM clock tick (peak current mode only)")
VEK_REAL(ifx_RampDelta, "", 1, 0,
         "Infineon slope compensation ramp slope: Ve_ext in mV per switching period in µs (peak current mode only)")
VEK_REAL(Ic, "mA", 0.001, 0.003522727273, "Required current through collector of optocoupler transistor")
VEK_REAL(Ic_actual, "mA", 0.001, 0.005,
         "Actual current through collector of optocoupler transistor with the chosen Rpullup")
VEK_REAL(If_max, "mA", 0.001, 0.00114, "Actual maximum current through LED of optocoupler")
VEK_REAL(Ibias, "mA", 0.001, 0.001, "Current required to power the error amplifier")
VEK_REAL(Ibias_actual, "mA", 0.001, 0.001, "Actual current to power the error amplifier with the chosen Rbias")
VEK_REAL(Vka, "V", 1, 3e+01, "Maximum cathode-anode breakdown voltage of error amplifier/programmable reference")
VEK_REAL(Ika, "mA", 0.001, 0.03, "Maximum cathode current of error amplifier/programmable reference (Ibias + If_max)")
VEK_REAL(Iz, "mA", 0.001, 0.01, "Current required to bias the selected zener")
VEK_REAL(Iz_actual, "mA", 0.001, 0.005, "Actual current through the zener with the chosen Rz")
VEK_REAL(CTRmin, "%%", 0.01, 0.61, "Minimum current transfer ratio (worst case)")
VEK_REAL(CTRmax, "%%", 0.01, 1.85, "Maximum current transfer ratio (best case)")
VEK_REAL(CTR, "%%", 0.01, 1.23, "Typical current transfer ratio (value used for design point)")
VEK_REAL(Copto, "nF", 1e-09, 2.8e-09,
         "Output capacitance of the specified optocoupler. Measured from collector to emitter.")
VEK_REAL(Vce_sat, "V", 1, 0.25, "Optocoupler output transistor saturation voltage")
VEK_REAL(Vf, "V", 1, 1.39, "Forward voltage drop across optocoupler diode")
VEK_REAL(Rbias, "kOhm", 1e+03, 0, "Resistor across the optocoupler LED that supplies the error amplifier bias current")
VEK_REAL(Rpullup, "kOhm", 1e+03, 2.2e+03, "Optocoupler pullup resistor")
VEK_REAL(Wesr, "x", 1, 0, "Output filter capacitor ESR zero (rad/s)")
VEK_REAL(Frhpz, "x", 1, 0, "Right half plane zero frequency of the plant (Hz)")
VEK_REAL(FrhpzMin, "x", 1, 0, "Lowest right half plane zero frequency over the operating range (Hz)")
VEK_REAL(FrhpzMax, "x", 1, 0, "Highest right half plane zero frequency over the operating range (Hz)")
VEK_REAL(Wp3, "x", 1, 0, "Plant pole 3 (rad/s) (Flyback DCM)")
VEK_REAL(Wp4, "x", 1, 0,
         "Plant pole 4 (rad/s) (Flyback DCM; Flyback CCM, Inverting Buck Boost and SEPIC in peak current mode)")
VEK_REAL(M, "x", 1, 0, "Conversion ratio used by the peak current mode plant")
VEK_REAL(tau_l, "x", 1, 0,
         "Normalised inductor time constant (Flyback CCM, Inverting Buck Boost and SEPIC in peak current mode)")
VEK_REAL(Wlc, "x", 1, 0, "Output filter L-C double pole frequency (rad/s) (voltage mode)")
VEK_REAL(Q, "x", 1, 0, "Quality factor of the plant double pole")
VEK_REAL(m_c_user, "x", 1, 0,
         "Slope compensation factor that gives the sampling quality factor Qc_user (peak current mode only)")
VEK_REAL(Sn, "x", 1, 0, "On-slope of the sensed current signal (peak current mode only)")
VEK_REAL(Sf, "x", 1, 0, "Off-slope of the sensed current signal (peak current mode only)")
VEK_REAL(gm, "uMho", 1e-06, 0.0001, "Transconductance Factor")
VEK_REAL(Se_total, "x", 1, 0,
         "Total compensating ramp slope, external ramp plus magnetising current (V/s) (peak current mode only)")
VEK_REAL(m_c, "x", 1, 0, "Slope compensation factor 1 + Se_total/Sn (peak current mode only)")
VEK_REAL(Qc, "x", 1, 0,
         "Quality factor of the sampling double pole at half the switching frequency (peak current mode only)")
VEK_REAL(Wn, "x", 1, 0, "Sampling double pole frequency, pi*Fs (rad/s) (peak current mode only)")
VEK_REAL(Wop, "x", 1, 0, "Current mode output pole of the plant (rad/s) (peak current mode only)")
VEK_REAL(Rled_max, "kOhm", 1e+03, 0, "Maximum optocoupler LED series resistor that still supplies If_max and Ibias")
VEK_REAL(Vz, "V", 1, 3.3, "Zener Reference Voltage")
VEK_REAL(Rz, "kOhm", 1e+03, 0, "Zener series resistor (0 when no zener is used)")
VEK_REAL(TestComp, "x", 1, 0,
         "Internal flag: 1 while the loop analysis evaluates the corners of the operating range, 0 otherwise")
VEK_REAL(nADC, "bits", 1, 12, "ADC number of bits")
VEK_REAL(nDAC, "bits", 1, 1e+01, "DAC number of bits")
VEK_REAL(nRamp, "bits", 1, 16, "Effective size of the slope compensating ramp register in bits")
VEK_REAL(vADC, "V", 1, 3.3, "ADC voltage range")
VEK_REAL(vDAC, "V", 1, 3.3, "DAC voltage range")
VEK_REAL(PWMticks, "ticks", 1, 1e+03,
         "Maximum number of PWM ticks in each period. This is assuming count-up or count-down mode.")
VEK_REAL(SwitchVpk, "V", 1, 0,
         "Switch peak voltage stress (calculated at Vin_max, or at the calculation point chosen in calc)")
VEK_REAL(SwitchIavg, "A", 1, 0, "Switch average current (calculated at the calculation point chosen in calc)")
VEK_REAL(SwitchIrms, "A", 1, 0, "Switch RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(SwitchIpk, "A", 1, 0, "Switch peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(SwitchLoss, "W", 1, 0,
         "Switch conduction losses, SwitchIrms^2 x Rswitch (calculated at the calculation point chosen in calc)")
VEK_REAL(DiodeVpk, "V", 1, 0,
         "Diode peak voltage stress (calculated at Vin_max, or at the calculation point chosen in calc)")
VEK_REAL(DiodeIavg, "A", 1, 0, "Diode average current (calculated at the calculation point chosen in calc)")
VEK_REAL(DiodeIrms, "A", 1, 0, "Diode RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(DiodeIpk, "A", 1, 0, "Diode peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(DiodeLoss, "W", 1, 0,
         "Diode conduction losses, DiodeIavg x Vdiode (calculated at the calculation point chosen in calc)")
VEK_REAL(L0Irms, "A", 1, 0, "Output filter inductor RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(L0Idcm, "A", 1, 0,
         "Output current at the DCM/CCM boundary of the output filter inductor (calculated at Dswitch_min, or at the "
         "calculation point chosen in calc)")
VEK_REAL(L0Iavg, "A", 1, 0,
         "Output filter inductor average current (calculated at the calculation point chosen in calc)")
VEK_REAL(L0Vpk, "V", 1, 0, "Voltage across the output filter inductor while the switch is on (calculated at Vin_max)")
VEK_REAL(L0Iac, "A", 1, 0,
         "Actual ripple current through the output filter inductor, peak to peak (calculated at the calculation point "
         "chosen in calc)")
VEK_REAL(L0Iac_spec, "A", 1, 0,
         "Specified ripple current through the output filter inductor, peak to peak (IL0_ripple x Io)")
VEK_REAL(L0Ipk, "A", 1, 0, "Output filter inductor peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(L0Ivl, "A", 1, 0,
         "Output filter inductor valley (minimum) current (calculated at Vin_max and Dswitch_min, or at the "
         "calculation point chosen in calc)")
VEK_REAL(L0pd, "W", 1, 0,
         "Output filter inductor power dissipation in its series resistance Rdcr (calculated at the calculation point "
         "chosen in calc)")
VEK_REAL(LMIpk, "mA", 0.001, 0,
         "Magnetising (primary) inductance peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(LMIavg, "mA", 0.001, 0,
         "Magnetising (primary) inductance average current (calculated at the calculation point chosen in calc)")
VEK_REAL(LMIrms, "mA", 0.001, 0,
         "Magnetising (primary) inductance RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(LMIac, "mA", 0.001, 0,
         "Magnetising (primary) inductance ripple current (calculated at the calculation point chosen in calc)")
VEK_REAL(VCcPk, "V", 1, 0,
         "Coupling capacitor peak voltage (calculated at Vin_max, or at the calculation point chosen in calc)")
VEK_REAL(Ipri_pkpk, "A", 1, 0,
         "Transformer primary current, peak to peak (calculated at the calculation point chosen in calc)")
VEK_REAL(Ipri_mid, "A", 1, 0,
         "Transformer primary current at the middle of the switch on-time (calculated at the calculation point chosen "
         "in calc)")
VEK_REAL(C0Irms, "A", 1, 0, "Output filter capacitor RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(C0Iac, "A", 1, 0,
         "Output filter capacitor ripple current, peak to peak (calculated at the calculation point chosen in calc)")
VEK_REAL(C0Ipk, "A", 1, 0, "Output filter capacitor peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(C0Vpk, "V", 1, 0, "Output filter capacitor peak voltage (calculated at the calculation point chosen in calc)")
VEK_REAL(C0pd, "mW", 0.001, 0,
         "Output filter capacitor power dissipation in its ESR (calculated at the calculation point chosen in calc)")
VEK_REAL(IpriRms, "A", 1, 0, "Transformer primary RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(IpriAvg, "A", 1, 0, "Transformer primary average current (calculated at the calculation point chosen in calc)")
VEK_REAL(IpriPk, "A", 1, 0, "Transformer primary peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(IsecPk, "A", 1, 0, "Transformer secondary peak current (calculated at the calculation point chosen in calc)")
VEK_REAL(IsecRms, "A", 1, 0, "Transformer secondary RMS current (calculated at the calculation point chosen in calc)")
VEK_REAL(IsecAvg, "A", 1, 0,
         "Transformer secondary average current (calculated at the calculation point chosen in calc)")
VEK_REAL(nEff, "%%", 0.01, 0.85, "Specified converter efficiency. Note: Converter is not designed to meet this target.")
VEK_REAL(PLB_percent, "%%", 0.01, 0.2, "Total losses as a percentage of the power loss budget")
VEK_REAL(PLB_power, "W", 1, 2e+01,
         "Power loss budget: the losses allowed by the specified efficiency, Vout x Io / nEff - Vout x Io")
VEK_REAL(PLB_remaining, "W", 1, 2e+01,
         "Power loss budget remaining after the output inductor, diode and snubber losses; shared among the switch and "
         "winding resistances")
VEK_REAL(
    TotalLosses, "W", 1, 2e+01,
    "Total losses: switch conduction and switching, diode, transformer copper, output capacitor and inductor losses "
    "(and the snubber for Flyback and Inverting Buck Boost) (calculated at the calculation point chosen in calc)")
VEK_REAL(XfrmrVs, "Vµs", 1e-06, 1e-06,
         "Maximum transformer volt-microsecond product, with a margin of 1.175 (calculated at Vin_min and Dswitch_lim)")
VEK_REAL(XfrmrLoss, "W", 1, 1, "Power loss budget remaining for the transformer core losses (PLB_power - TotalLosses)")
VEK_REAL(XfrmrLoss_Cu, "W", 1, 1,
         "Transformer copper (winding) losses (calculated at the calculation point chosen in calc)")
VEK_REAL(SwitchTr, "ns", 1e-09, 3.5e-08,
         "Switch rise-time. Choose a switch with a fall time less than the calculated value. The calculated value has "
         "been calculated to meet the power loss budget.")
VEK_REAL(SwitchTf, "ns", 1e-09, 3.5e-08,
         "Switch fall-time. Choose a switch with a fall time less than the calculated value. The calculated value has "
         "been calculated to meet the power loss budget.")
VEK_REAL(SwitchCoss, "pF", 1e-12, 1e-10,
         "Switch drain-source capacitance. Choose a switch with an output capacitance less than the calculated value. "
         "The calculated value has been calculated to meet the power loss budget.")
VEK_REAL(SwitchSwLoss, "W", 1, 1,
         "Switch switching losses from the output capacitance and the rise and fall times (calculated at the "
         "calculation point chosen in calc)")
VEK_REAL(IqI, "x", 1, 0, "Microchip IQ format: number of integer bits")
VEK_REAL(IqQ, "x", 1, 15, "Microchip IQ format: number of fraction bits")
VEK_REAL(IqS, "x", 1, 1, "Microchip IQ format: number of sign bits (1 signed, 0 unsigned)")
VEK_REAL(IqLen, "x", 1, 32, "Microchip IQ format: total word length in bits")
VEK_REAL(IqErr, "x", 1, 0, "Microchip IQ format: largest representation error of the coefficients")
VEK_REAL(ifx_IqI, "x", 1, 0, "Infineon fixed point format: number of integer bits")
VEK_REAL(ifx_IqQ, "x", 1, 15, "Infineon fixed point format: number of fraction bits")
VEK_REAL(ifx_IqS, "x", 1, 1, "Infineon fixed point format: number of sign bits")
VEK_REAL(ifx_IqLen, "x", 1, 32, "Infineon fixed point format: total word length in bits")
VEK_REAL(ifx_IqErr, "x", 1, 0, "Infineon fixed point format: largest representation error of the coefficients")
VEK_REAL(numDiodes, "x", 1, 0, "Number of rectifier diodes of the topology")
VEK_REAL(numSwitches, "x", 1, 0, "Number of switches of the topology")
VEK_REAL(numDiodesOn, "x", 1, 0, "Number of rectifier diodes conducting at the same time")
VEK_REAL(numSwitchesOn, "x", 1, 0, "Number of switches conducting at the same time")
VEK_REAL(Slope, "x", 1, 0,
         "Slope of the loop gain at the crossover frequency in dB/decade (calculated at the nominal operating point)")
VEK_REAL(KADC_norm, "x", 1, 0,
         "Normalised controller: ADC scaling (output volts per ADC code) multiplied by 2^QuotientBits_norm")
VEK_REAL(REF_norm, "x", 1, 0, "Normalised controller: reference code (equal to REF)")
VEK_REAL(KERR_norm, "x", 1, 0,
         "Normalised controller: error gain that maps the largest possible ADC error onto the full fraction range")
VEK_REAL(KDAC_norm, "x", 1, 0, "Normalised controller: DAC scaling, equal to Vtrip (peak current mode only)")
VEK_REAL(KPWM_pre_norm, "x", 1, 0, "Normalised controller: PWM pre-gain 1/Dswitch_lim")
VEK_REAL(
    KPWM_norm, "x", 1, 0,
    "Normalised controller: PWM scaling, maximum duty cycle in PWM ticks (Dswitch_lim x PWMticks) (voltage mode only)")
VEK_REAL(KBcoeffs_norm, "x", 1, 0,
         "Normalised controller: factor applied to the B coefficients (KPWM_pre_norm x KADC_norm / KERR_norm)")
VEK_REAL(KCshift_norm, "x", 1, 0,
         "Normalised controller: left shift in bits (negative for a right shift) that brings the largest coefficient "
         "into [0.5, 1)")
VEK_REAL(IntBits_norm, "x", 1, 0, "Normalised controller: number of integer bits of the coefficient word")
VEK_REAL(QuotientBits_norm, "x", 1, 15, "Normalised controller: number of fraction bits of the coefficient word")
VEK_REAL(SignBits_norm, "x", 1, 1, "Normalised controller: number of sign bits of the coefficient word")
VEK_REAL(TotalBits_norm, "x", 1, 16, "Normalised controller: total word length in bits")
VEK_REAL(A1_norm, "", 1, 0, "Normalised controller coefficient A1, shifted by KCshift_norm")
VEK_REAL(A2_norm, "", 1, 0, "Normalised controller coefficient A2, shifted by KCshift_norm")
VEK_REAL(A3_norm, "", 1, 0, "Normalised controller coefficient A3, shifted by KCshift_norm (Type III only)")
VEK_REAL(B0_norm, "", 1, 0, "Normalised controller coefficient B0, scaled by KBcoeffs_norm and shifted by KCshift_norm")
VEK_REAL(B1_norm, "", 1, 0, "Normalised controller coefficient B1, scaled by KBcoeffs_norm and shifted by KCshift_norm")
VEK_REAL(B2_norm, "", 1, 0, "Normalised controller coefficient B2, scaled by KBcoeffs_norm and shifted by KCshift_norm")
VEK_REAL(B3_norm, "", 1, 0,
         "Normalised controller coefficient B3, scaled by KBcoeffs_norm and shifted by KCshift_norm (Type III only)")
VEK_REAL(Kuser_TI, "", 1, 1, "TI optional additional output gain (G)")
VEK_REAL(Guser_TI, "", 1, 1, "TI output gain G (equal to Kuser_TI)")
VEK_REAL(Kfloat, "", 1, 0, "TI floating point gain, Kti / Kuser_TI")
VEK_REAL(A1float, "", 1, 0, "TI floating point coefficient A1 (equal to A1)")
VEK_REAL(A2float, "", 1, 0, "TI floating point coefficient A2 (equal to A2)")
VEK_REAL(A3float, "", 1, 0, "TI floating point coefficient A3 (equal to A3)")
VEK_REAL(B0float, "", 1, 0, "TI floating point coefficient B0 (B0 x Kfloat)")
VEK_REAL(B1float, "", 1, 0, "TI floating point coefficient B1 (B1 x Kfloat)")
VEK_REAL(B2float, "", 1, 0, "TI floating point coefficient B2 (B2 x Kfloat)")
VEK_REAL(B3float, "", 1, 0, "TI floating point coefficient B3 (B3 x Kfloat)")
VEK_ENUM(top, TL_TOP, 0, "Topology")
VEK_ENUM(ctrl, TL_CTRL, 0, "Controller")
VEK_ENUM(type, TL_TYPE, 3, "Type")
VEK_ENUM(isolated, TL_ISOLATED, 1, "Isolated")
VEK_ENUM(isotype, TL_ISOTYPE, 4, "Isolation Type")
VEK_ENUM(erroramptype, TL_ERRORAMPTYPE, 2, "Error Amp Type")
VEK_ENUM(measurement_disp, TL_MEASUREMENT_DISP, 0, "Measurement memory displayed")
VEK_ENUM(plant_measurement_disp, TL_MEASUREMENT_DISP, 0, "Plant measurement memory displayed")
VEK_ENUM(ad, none, 0, "Mode")
VEK_ENUM(ur, none, 0, "Output capacitor selection method")
VEK_ENUM(mt, none, 0, "Switch Type")
VEK_ENUM(rt, none, 0, "Recitifier Type")
VEK_ENUM(calc, none, 0, "Calculation point for voltages and currents")
VEK_ENUM(coeff, none, 0, "Coefficient scaling")
VEK_ENUM(ifx_coeff, none, 0, "Coefficient scaling")
VEK_ENUM(coeffSigned, none, 0, "Signed or unsigned coefficients")
VEK_ENUM(simRange, none, 0, "Input voltage simulation range for SPICE")
VEK_ENUM(am, none, 0, "Auto or manual placement of compensator poles/zeros")
VEK_ENUM(ti_slope_comp, none, 0,
         "Use TI's onboard slope compensation ramp generator or use external slope compensation")
VEK_ENUM(ot, none, 0, "Error amplifier type")
VEK_ENUM(m180, none, 0, "Invert measurement data by 180 degrees")
VEK_ENUM(plant180, none, 1, "Invert plant measurement data by 180 degrees")
VEK_ENUM(error_shift, none, 1, "Left or right shift the ADC error")
