-- The window of the particle workload: 1280 x 720, no vsync, and only the
-- modules it uses.
function love.conf(t)
    t.window.title = "love_particles"
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
end
